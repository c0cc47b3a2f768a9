#pragma once
// Lines of the world's scripts for the pane's tests: a sentence or two per
// script, each with what makes it hard to wrap, repeated to make a line.
#include <cstddef>
#include <string>

namespace velmora_test {

struct TScriptLine {
  const char* Name;
  const char* Sentence;  // repeated to make the line
};

inline const TScriptLine ScriptLines[] = {
    {"Polish", "Zażółć gęślą jaźń, pchnąć w tę łódź jeża lub ośm skrzyń fig. "},
    {"Hebrew", "עברית היא שפה שמית, ממשפחת השפות האפרו-אסייתיות. "},
    {"Arabic", "اللغة العربية هي أكثر اللغات السامية تحدثاً وإحدى أكثر اللغات انتشاراً في العالم. "},
    {"Devanagari", "हिन्दी विश्व की एक प्रमुख भाषा है एवं भारत की राजभाषा है। "},
    {"Bengali", "বাংলা ভাষা দক্ষিণ এশিয়ার বঙ্গ অঞ্চলের মানুষের স্থানীয় ভাষা। "},
    // No blanks at all: the engine breaks between words and between ideographs.
    {"Thai", "ภาษาไทยเป็นภาษาที่มีระดับเสียงของคำแน่นอนหรือวรรณยุกต์เช่นเดียวกับภาษาจีน"},
    {"Chinese", "汉语是世界上使用人数最多的语言之一，也是联合国的六种官方语言之一。"},
    {"Japanese", "日本語は、主に日本国内や日本人同士の間で使用されている言語である。"},
    // Hangul syllables of conjoining jamo, three code points each.
    {"Korean jamo", "\u1100\u1161\u11A8\u1100\u1161\u11A8 \u1112\u1161\u11AB\u1100\u1173\u11AF "},
    {"Emoji", "👨‍👩‍👧‍👦👍🏽👍🏿🇵🇱🇮🇱🇯🇵 ok "},
    {"Stacked accents", "e\u0301\u0323a\u0308\u0304o\u0302\u0300 "},
    {"Left to right with Arabic", "label: العربية في سطر and then more words in English "},
    {"Label before Thai", "Label: ภาษาไทยเป็นภาษาที่มีระดับเสียงของคำแน่นอน "},
};

inline std::string Repeat(const char* sentence, std::size_t bytes) {
  std::string line;
  while (line.size() < bytes) line += sentence;
  return line;
}

}  // namespace velmora_test
