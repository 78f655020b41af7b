# The languages the product speaks besides English: po/LINGUAS, one gettext catalogue name a line
# (fr, de, zh_CN …), is the one list. Every language listed has
#   po/<name>.po                                    the catalogue of vezel4-print's own texts
#   panels/<panel>/<tag>.lproj/Localizable.strings  each panel's strings table
#   the PPD's *cupsLanguages entry and its translations, and a glossary in docs/glossary/
# where <tag> is the name the desktop platform gives the folder: the gettext name, except that
# Simplified Chinese is "zh-Hans" (zh_CN) and Traditional Chinese "zh-Hant" (zh_TW).
#
#   VEZEL4_CATALOGUE_LANGUAGES   the gettext names, in the file's order
#   VEZEL4_LANGUAGE_TAGS         the same languages as folder tags
file(STRINGS "${PROJECT_SOURCE_DIR}/po/LINGUAS" _linguas REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/po/LINGUAS")
set(VEZEL4_CATALOGUE_LANGUAGES "")
set(VEZEL4_LANGUAGE_TAGS "")
foreach(_name IN LISTS _linguas)
  string(STRIP "${_name}" _name)
  if(_name STREQUAL "")
    continue()
  endif()
  list(APPEND VEZEL4_CATALOGUE_LANGUAGES "${_name}")
  if(_name STREQUAL "zh_CN")
    list(APPEND VEZEL4_LANGUAGE_TAGS "zh-Hans")
  elseif(_name STREQUAL "zh_TW")
    list(APPEND VEZEL4_LANGUAGE_TAGS "zh-Hant")
  else()
    list(APPEND VEZEL4_LANGUAGE_TAGS "${_name}")
  endif()
endforeach()
