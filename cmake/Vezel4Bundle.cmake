# Where the platform library and the panel bundles go, and vezel4_add_bundle(), which builds a
# bundle folder the way the print dialog host opens it:
#
#   <Name>.bundle/
#     Info.plist                 description: Identifier, PrincipalClass, Library
#     <Name>.so                  the bundle's code; exports only vezel4BundleCreateObject
#     Resources/<nib files>      nibs, loaded by name (NSBundle::loadNibNamed)
#     Resources/Localizable.strings   the default strings table (English)
#     Resources/<tag>.lproj/Localizable.strings   the same table in each language of
#                                VEZEL4_LANGUAGE_TAGS (Vezel4Languages.cmake)
#     Resources/<other files>
#
# The library is built with hidden visibility and a version script that keeps every symbol but
# the entry point local, so each bundle carries its own copy of whatever it links statically
# (the panel framework) and nothing of it can bind to another bundle's copy.

set(VEZEL4_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/vezel4" CACHE PATH
  "Folder (below the install prefix) of the platform library")
set(VEZEL4_BUNDLE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/vezel4/panels" CACHE PATH
  "Folder (below the install prefix) of the panel bundles: the plug-in folder the host loads")
set(VEZEL4_BUNDLE_INSTALL_FULL_DIR "${CMAKE_INSTALL_PREFIX}/${VEZEL4_BUNDLE_INSTALL_DIR}")
# Where bundles are laid out in the build tree, so a host can open them before installation.
set(VEZEL4_BUNDLE_BUILD_DIR "${PROJECT_BINARY_DIR}/bundles")

set(_vezel4_bundle_dir "${CMAKE_CURRENT_LIST_DIR}")

# vezel4_add_bundle(NAME <Name> IDENTIFIER <id> PRINCIPAL_CLASS <class>
#                   SOURCES <files…> [NIB <files…>] [STRINGS <file>] [LOCALIZED]
#                   [RESOURCES <files…>]
#                   [LIBRARIES <targets…>] [OUTPUT_DIR <dir>] [NO_INSTALL])
# Makes the MODULE target <Name> and lays out <OUTPUT_DIR or VEZEL4_BUNDLE_BUILD_DIR>/<Name>.bundle.
# LOCALIZED: STRINGS has a translation for every language, <tag>.lproj/<file name> beside it.
# Sets <Name>_BUNDLE_DIR in the caller's scope to that folder.
function(vezel4_add_bundle)
  cmake_parse_arguments(PARSE_ARGV 0 B "NO_INSTALL;LOCALIZED"
    "NAME;IDENTIFIER;PRINCIPAL_CLASS;STRINGS;OUTPUT_DIR" "SOURCES;NIB;RESOURCES;LIBRARIES")
  foreach(required NAME IDENTIFIER PRINCIPAL_CLASS SOURCES)
    if(NOT B_${required})
      message(FATAL_ERROR "vezel4_add_bundle: ${required} is required")
    endif()
  endforeach()
  if(NOT B_OUTPUT_DIR)
    set(B_OUTPUT_DIR "${VEZEL4_BUNDLE_BUILD_DIR}")
  endif()
  set(dir "${B_OUTPUT_DIR}/${B_NAME}.bundle")

  add_library(${B_NAME} MODULE ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${B_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${dir}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN/../..")
  target_link_libraries(${B_NAME} PRIVATE Vezel4::platform ${B_LIBRARIES})
  target_link_options(${B_NAME} PRIVATE "-Wl,--version-script=${_vezel4_bundle_dir}/bundle.map")
  if(NOT VEZEL4_SANITIZE)  # clang links the sanitizer runtime into executables only
    target_link_options(${B_NAME} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${B_NAME} APPEND PROPERTY LINK_DEPENDS "${_vezel4_bundle_dir}/bundle.map")
  vezel4_warnings(${B_NAME})

  set(BUNDLE_IDENTIFIER "${B_IDENTIFIER}")
  set(BUNDLE_PRINCIPAL_CLASS "${B_PRINCIPAL_CLASS}")
  set(BUNDLE_LIBRARY "${B_NAME}.so")
  configure_file("${_vezel4_bundle_dir}/Info.plist.in" "${dir}/Info.plist" @ONLY)
  set(resources ${B_NIB} ${B_RESOURCES})
  foreach(file IN LISTS resources)
    get_filename_component(leaf "${file}" NAME)
    configure_file("${file}" "${dir}/Resources/${leaf}" COPYONLY)
  endforeach()
  if(B_STRINGS)
    configure_file("${B_STRINGS}" "${dir}/Resources/Localizable.strings" COPYONLY)
    if(B_LOCALIZED)
      get_filename_component(strings_dir "${B_STRINGS}" DIRECTORY)
      get_filename_component(strings_name "${B_STRINGS}" NAME)
      foreach(tag IN LISTS VEZEL4_LANGUAGE_TAGS)
        set(translated "${strings_dir}/${tag}.lproj/${strings_name}")
        if(NOT EXISTS "${translated}")
          message(FATAL_ERROR "${B_NAME}: no ${tag} strings table ${translated}")
        endif()
        configure_file("${translated}" "${dir}/Resources/${tag}.lproj/Localizable.strings"
                       COPYONLY)
      endforeach()
    endif()
  endif()

  if(NOT B_NO_INSTALL)
    set(dest "${VEZEL4_BUNDLE_INSTALL_DIR}/${B_NAME}.bundle")
    install(TARGETS ${B_NAME} LIBRARY DESTINATION "${dest}")
    install(FILES "${dir}/Info.plist" DESTINATION "${dest}")
    install(DIRECTORY "${dir}/Resources" DESTINATION "${dest}")
  endif()
  set(${B_NAME}_BUNDLE_DIR "${dir}" PARENT_SCOPE)
endfunction()
