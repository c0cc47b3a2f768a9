// Texts of the application shell that need no window: the error box's full stop,
// the start-up failure text, the title, the menu's access keys.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace {

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersAboveIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"File not found", "File not found."},
      {"Really?", "Really?."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"(a)", "(a)"},
      {"say \"x\"", "say \"x\""},
      {"space ", "space "},
      {"line\r\n", "line\r\n"},
      {"code 7", "code 7."},
      {"colon:", "colon:."},
      {"semi;", "semi;."},
      {"path/", "path/."},
      {"zażółć", "zażółć."},  // a byte above 0x7F
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(vcl::ErrorBoxText(message), shown) << message;
}

TEST(ApplicationErrorText, NamesClassModuleAddressAndMessage) {
  EXPECT_EQ(vcl::ApplicationErrorText("EReadError", "velmora", nullptr, "Stream read error"),
            "Exception EReadError in module velmora at 00000000.\nStream read error.");
  // Its own rule: "." only when the message does not already end with one.
  EXPECT_EQ(vcl::ApplicationErrorText("E", "m", nullptr, "Stop!"), "Exception E in module m at 00000000.\nStop!.");
  EXPECT_EQ(vcl::ApplicationErrorText("E", "m", nullptr, "Done."), "Exception E in module m at 00000000.\nDone.");
}

// The title is lower-cased in the locale's own rules, so a UTF-8 locale is set
// for the table and the previous one put back.
class TitleFromExeName : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }
  std::string previous_;
};

TEST_F(TitleFromExeName, KeepsTheFirstCharacterAndLowersTheRestInTheLocale) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/velmora", "velmora"},
      {"/opt/VELMORA.EXE", "Velmora"},
      {"./my.Prog.bin", "my"},                 // cut at the first dot
      {"Xyz", "Xyz"},                          // no folder, no extension
      {"/a.b/NAME", "Name"},                   // a dot in a folder does not count
      {"/opt/ŁÓDŹ.bin", "Łódź"},               // two-byte capitals
      {"/opt/ŻÓŁW", "Żółw"},                   // no extension, non-ASCII first
      {"/opt/ÉCOLE.X", "École"},
      {"/opt/ΑΘΗΝΑ", "Αθηνα"},                 // Greek
      {"/opt/ДОМ.exe", "Дом"},                 // Cyrillic
      {"/opt/.HIDDEN", ""},                    // a leading dot leaves nothing
      {"/opt/A\xFF" "B", "A\xFF" "b"},        // a byte that is no character stays
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(vcl::TitleFromExeName(path), title) << path;
}

TEST_F(TitleFromExeName, OutsideAUtf8LocaleOnlyAsciiLettersHaveCase) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(vcl::TitleFromExeName("/opt/ŁÓDŹ.bin"), "ŁÓdŹ");  // the D alone
  EXPECT_EQ(vcl::TitleFromExeName("/opt/VELMORA"), "Velmora");
}

TEST(AccessKeys, ThisProgramsMenu) {
  EXPECT_EQ(vcl::AssignAccessKeys({"Plik", "Wyjście"}), (std::vector<std::string>{"&Plik", "&Wyjście"}));
  EXPECT_EQ(vcl::AssignAccessKeys({"Wczytaj plik tekstowy automatycznie", "Wczytaj obraz",
                                   "Wczytaj plik tekstowy wspak"}),
            (std::vector<std::string>{"&Wczytaj plik tekstowy automatycznie", "W&czytaj obraz",
                                      "Wc&zytaj plik tekstowy wspak"}));
}

TEST(AccessKeys, OddMenus) {
  // Separators and empty captions get nothing and take nothing.
  EXPECT_EQ(vcl::AssignAccessKeys({"-", "", "ab"}), (std::vector<std::string>{"-", "", "&ab"}));
  // Letters outside a-z are never keys; digits are.
  EXPECT_EQ(vcl::AssignAccessKeys({"śś1", "ść"}), (std::vector<std::string>{"śś&1", "ść"}));
  // All characters taken: no key.
  EXPECT_EQ(vcl::AssignAccessKeys({"a", "A", "a b"}), (std::vector<std::string>{"&a", "A", "a &b"}));
  // Punctuation is skipped.
  EXPECT_EQ(vcl::AssignAccessKeys({"...x"}), (std::vector<std::string>{"...&x"}));
}

}  // namespace
