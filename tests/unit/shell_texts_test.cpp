// Texts of the application shell that need no window: the error box's full stop,
// the start-up failure text, the title, the menu's access keys.
#include <gtest/gtest.h>

#include "platform/Forms.h"
#include "platform/Menus.h"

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

TEST(TitleFromExeName, KeepsTheFirstCharacterAndLowersTheRest) {
  EXPECT_EQ(vcl::TitleFromExeName("/usr/bin/velmora"), "velmora");
  EXPECT_EQ(vcl::TitleFromExeName("/opt/VELMORA.EXE"), "Velmora");
  EXPECT_EQ(vcl::TitleFromExeName("./my.Prog.bin"), "my");
  EXPECT_EQ(vcl::TitleFromExeName("Xyz"), "Xyz");
  EXPECT_EQ(vcl::TitleFromExeName("/a.b/NAME"), "Name");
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
