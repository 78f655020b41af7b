// Reading a localised PPD's translation lines, and putting them into an open PPD whole or not at
// all.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cupsapi/ppd.h"
#include "cupsapi/ppd_translations.h"

namespace vezel4::cupsapi {
namespace {

TEST(ReadPpdTranslations, TakesTheLinesOfOneLanguageWithTheirHexadecimalTexts) {
  // Bytes in angle brackets are hexadecimal pairs, in either case and with blanks allowed between
  // them: <C3A9> and <c3 a9> both become the same two bytes, C3 A9.
  const std::string text =
      "*cupsLanguages: \"fr fr_CA ja\"\r\n"
      "*fr.Translation WaitMode/Mode de sortie: \"\"\n"
      "*fr.WaitMode secure/Impression s<C3A9>curis<c3 a9>e: \"\"\n"
      "*fr.WaitMode secure/Second: \"\"\n"      // the first one counts
      "*fr.WaitMode broken/Bad <C3 A9: \"\"\n"  // an unclosed substring stays as it is
      "*fr_CA.WaitMode secure/Impression prot\xC3\xA9g\xC3\xA9"
      "e: \"\"\n"  // another language
      "*ja.WaitMode secure/\xE6\xA9\x9F\xE5\xAF\x86: \"\"\n"
      "*fr.Translation NoText: \"\"\n"    // no translation text
      "*fr.Translation /Nothing: \"\"\n"  // no keyword
      "*fr.ParamCustomOVSecureID Identifier/Identifiant: 1 string 1 16\n";
  // Seven lines carry the language fr and four survive. The language must match up to the dot, or
  // the fr_CA line would be taken as well. The literals are split after \xA9 because a hex escape
  // would swallow a following c or e as further digits.
  const PpdTranslations french = readPpdTranslations(text, "fr");
  EXPECT_EQ(french, (PpdTranslations{
                        {{"Translation", "WaitMode"}, "Mode de sortie"},
                        {{"WaitMode", "secure"},
                         "Impression s\xC3\xA9"
                         "curis\xC3\xA9"
                         "e"},
                        {{"WaitMode", "broken"}, "Bad <C3 A9"},
                        {{"ParamCustomOVSecureID", "Identifier"}, "Identifiant"},
                    }));
  // Text without angle brackets passes through byte for byte.
  EXPECT_EQ(readPpdTranslations(text, "ja"),
            (PpdTranslations{{{"WaitMode", "secure"}, "\xE6\xA9\x9F\xE5\xAF\x86"}}));
  EXPECT_TRUE(readPpdTranslations(text, "de").empty());
  EXPECT_TRUE(readPpdTranslations(text, "").empty());
}

// A PPD file of the test's own, opened by libcups.
class PpdOnDisk : public testing::Test {
 protected:
  // Writes in binary so that libcups reads exactly the given bytes. The result is null when the
  // file cannot be created, so a caller checks it before use; EXPECT serves here because ASSERT
  // needs a function returning void.
  PpdFile open(const std::string& contents) {
    path_ = testing::TempDir() + "ppd_translations_test.ppd";
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return nullptr;
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    return openPpd(path_.c_str());
  }
  // Runs after a failed ASSERT too, so a test that stops early leaves no file behind.
  void TearDown() override { std::remove(path_.c_str()); }

 private:
  std::string path_;
};

TEST_F(PpdOnDisk, ATranslationGoesInWholeOrNotAtAll) {
  const std::string longest(80, 'x');  // the most a text field holds
  const std::string tooLong(81, 'y');
  const std::string groupMost(39, 'g');  // a group's text field is shorter
  const PpdFile ppd = open(
      "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*cupsLanguages: \"fr\"\n"
      "*OpenGroup: Security/Security\n"
      "*OpenUI *WaitMode/Output Mode: PickOne\n*DefaultWaitMode: normal\n"
      "*WaitMode normal/Normal Print: \"\"\n*WaitMode secure/Secure Print: \"\"\n"
      "*WaitMode store/Store: \"\"\n"
      "*CloseUI: *WaitMode\n"
      "*OpenUI *OVSecureID/Secure Print ID: PickOne\n*DefaultOVSecureID: None\n"
      "*OVSecureID None/None: \"\"\n*CloseUI: *OVSecureID\n"
      "*CustomOVSecureID True/Custom: \"\"\n"
      "*ParamCustomOVSecureID Identifier/Secure Print ID: 1 string 1 16\n"
      "*CloseGroup: Security\n");
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(ppdLanguages(*ppd), std::vector<std::string>{"fr"});
  // The Translation keyword addresses the text of a group or an option by its name; an option's
  // own keyword addresses one of its choices.
  const int replaced =
      applyPpdTranslations(*ppd, {{{"Translation", "Security"}, groupMost},
                                  {{"Translation", "WaitMode"}, longest},
                                  {{"WaitMode", "normal"}, tooLong},
                                  {{"WaitMode", "secure"},
                                   "Impression s\xC3\xA9"
                                   "curis\xC3\xA9"
                                   "e"},
                                  {{"WaitMode", "store"}, "Stockage \xC3"},  // no UTF-8
                                  {{"CustomOVSecureID", "True"}, "Personnalis\xC3\xA9"},
                                  {{"ParamCustomOVSecureID", "Identifier"}, "Identifiant"}});
  // Seven were offered; the 81-byte text and the one with broken UTF-8 are left out of the count.
  EXPECT_EQ(replaced, 5);
  EXPECT_EQ(std::string{ppd->groups[0].text}, groupMost);
  const ppd_option_t* mode = findOption(*ppd, "WaitMode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(std::string{mode->text}, longest);
  // The 81-byte text is not cut to 80 bytes: the text from the PPD stays.
  EXPECT_STREQ(mode->choices[0].text, "Normal Print");
  EXPECT_STREQ(mode->choices[1].text,
               "Impression s\xC3\xA9"
               "curis\xC3\xA9"
               "e");
  // C3 opens a two-byte sequence that never ends, so not even the valid start, "Stockage ", is
  // taken over.
  EXPECT_STREQ(mode->choices[2].text, "Store");
  const ppd_option_t* id = findOption(*ppd, "OVSecureID");
  ASSERT_NE(id, nullptr);
  // The PPD lists only None; libcups adds the second choice for the *CustomOVSecureID line, and
  // the translation keyed CustomOVSecureID True lands on it.
  ASSERT_EQ(id->num_choices, 2);
  EXPECT_STREQ(id->choices[1].text, "Personnalis\xC3\xA9");
  const auto parameters = customParameters(*ppd, "OVSecureID");
  ASSERT_EQ(parameters.size(), 1U);
  EXPECT_STREQ(parameters[0]->text, "Identifiant");
  // 40 bytes are one too many for a group.
  EXPECT_EQ(applyPpdTranslations(*ppd, {{{"Translation", "Security"}, groupMost + "h"}}), 0);
  // A refused text leaves what the earlier call put there, not the PPD's original "Security".
  EXPECT_EQ(std::string{ppd->groups[0].text}, groupMost);
}

}  // namespace
}  // namespace vezel4::cupsapi
