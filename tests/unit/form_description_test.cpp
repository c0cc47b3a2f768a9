// The window description's text format.
#include <gtest/gtest.h>

#include "platform/system/Exceptions.h"
#include "platform/vcl/FormDescription.h"

namespace {

TEST(FormDescription, ReadsObjectsPropertiesAndValueKinds) {
  auto root = vcl::ParseFormDescription(
      "object Form1: TForm1\n"
      "  Left = -5\n"
      "  Caption = 'It''s'\n"
      "  Menu = MainMenu1\n"
      "  object Memo1: TMemo\n"
      "    Lines.Strings = ('a' 'b c')\n"
      "    Picture.Data = @file.bin\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root->Name, "Form1");
  EXPECT_EQ(root->ClassName, "TForm1");
  EXPECT_EQ(root->Find("Left")->Integer, -5);
  // Inside quotes a doubled quote stands for one, so 'It''s' reads as It's.
  EXPECT_EQ(root->Find("Caption")->Text, "It's");
  // A bare word lands in Text just as a quoted string does.
  EXPECT_EQ(root->Find("Menu")->Text, "MainMenu1");
  // ASSERT stops the test here, before Children[0] could index an empty list.
  ASSERT_EQ(root->Children.size(), 1u);
  const auto& memo = *root->Children[0];
  EXPECT_EQ(memo.Find("Lines.Strings")->List, (std::vector<std::string>{"a", "b c"}));
  // Text alone would not tell this from a string: Kind does, and the @ is dropped from the name.
  EXPECT_EQ(memo.Find("Picture.Data")->Kind, vcl::TDescribedObject::TValue::TKind::Resource);
  EXPECT_EQ(memo.Find("Picture.Data")->Text, "file.bin");
}

TEST(FormDescription, MalformedTextsAreReadErrors) {
  // In order: no object, a missing end, a stray end, a property without a value, an unclosed
  // quote, a second root.
  for (const char* text : {"", "object A: T\n", "end\n", "object A: T\n x\nend\n", "object A: T\n C = 'open\nend\n",
                           "object A: T\nend\nobject B: T\nend\n"})
    EXPECT_THROW(vcl::ParseFormDescription(text), vcl::EReadError) << text;
}

}  // namespace
