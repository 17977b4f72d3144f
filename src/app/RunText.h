// The texts a run shows its user, in each language the programs speak: the log lines and the
// refusals of the run, the progress count and the closing summary. Both programs take them from
// here, so that the command line needs no window library to speak English.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brastok {

// Chinese is the first language: every text the programs had before they spoke English stays as it was.
enum class Language { kChinese, kEnglish };

struct RunText {
  const char* chinese;
  const char* english;
};

inline const char* Say(const RunText& text, Language language) {
  return language == Language::kEnglish ? text.english : text.chinese;
}

// The language of a settings value or --lang argument: "zh" or "en", any letter case; nothing for
// anything else.
std::optional<Language> ParseLanguage(std::string_view text);
// The value that ParseLanguage reads back.
const char* LanguageKey(Language language);

namespace runtext {
inline constexpr RunText kRefuseFileName{"请输入正确的文件名！", "Please give a file or folder that exists!"};
inline constexpr RunText kRefuseOutputDir{"输出路径不存在！", "The output folder does not exist!"};
inline constexpr RunText kRefuseFormat{"不支持的文件格式！", "Unsupported file format!"};
// Refusals of a source of known declarations (app/KnownUnits.h).
inline constexpr RunText kRefuseKnownMissing{"已知单元的路径不存在！",
                                             "The path of known units does not exist!"};
inline constexpr RunText kRefuseKnownNotASource{
    "已知单元须是 .tsv 清单、.pas 单元或单元所在的文件夹！",
    "Known units must be a .tsv inventory, a .pas unit or a folder of units!"};
inline constexpr RunText kRefuseKnownNothing{"已知单元的路径中没有任何 Java 类的声明！",
                                             "The path of known units declares no Java class!"};
inline constexpr RunText kRefuseKnownUnreadable{"已知单元无法读取！", "The known units cannot be read!"};
// The second line of a refusal, before the path it names.
inline constexpr RunText kInputNamed{"输入：", "Input: "};
inline constexpr RunText kOutputNamed{"输出路径：", "Output folder: "};
// The second line of a refusal of known units, and the start of the log lines that name them.
inline constexpr RunText kKnownNamed{"已知单元：", "Known units: "};
inline constexpr RunText kRtlNamed{"RTL：", "RTL: "};
inline constexpr RunText kLoading{"加载文件，请稍等...", "Loading the files, please wait..."};
inline constexpr RunText kConverting{"开始转换，请稍等...", "Converting, please wait..."};
inline constexpr RunText kConvertingFile{"开始转换，请稍等... ", "Converting, please wait... "};
inline constexpr RunText kAnalysing{"开始分析  ", "Analysing  "};
inline constexpr RunText kNotAClass{" 不是 Class 文件。", " is not a class file."};
inline constexpr RunText kNoInterface{" 没找到任何接口。", " has nothing to declare."};
inline constexpr RunText kNoInterfaceOrNotAClass{" 没找到任何接口，或者不是 Class 文件。",
                                                 " has nothing to declare, or is not a class file."};
inline constexpr RunText kAnalysed{" 分析完毕", " analysed"};
inline constexpr RunText kSaving{"保存文件 ", "Saving "};
inline constexpr RunText kFileError{" 转换发生错误： ", " could not be converted: "};
inline constexpr RunText kSavingMerged{"开始保存文件", "Saving the merged unit"};
inline constexpr RunText kFinished{"转换完毕，个别文件需要自己加 USES。",
                                   "Finished; a few units may need units added to their uses clause by hand."};
inline constexpr RunText kNothingToConvert{"没有找到可以转换的 Class 文件。", "No class file to convert was found."};
inline constexpr RunText kNoUnitWritten{"没有写出任何单元。", "No unit was written."};
inline constexpr RunText kStopped{"转换已停止。", "Conversion stopped."};
inline constexpr RunText kVersionedWithoutBase{
    " 未转换：这是为更高 Java 版本准备的类（META-INF/versions），jar 中没有它的基础条目",
    " left out: a class for a later Java release (META-INF/versions) that the jar has no base entry for"};
inline constexpr RunText kUnitsUseEachOther{" 个单元相互引用：", " units use each other: "};
inline constexpr RunText kUnitLoopAdvice{
    "Pascal 不接受相互引用的单元（循环单元引用）：请把这些类转换成一个合并单元（MultiMode），"
    "或者用 --classes 把循环中的类排除，再在合并模式下一起转换。",
    "Pascal refuses units that use each other (circular unit reference): convert these classes into "
    "one merged unit (MultiMode), or leave a loop's classes out with --classes and convert them "
    "together in merged mode."};
}  // namespace runtext

// 1234567 as "1,234,567".
std::string GroupedCount(size_t count);
// Elapsed seconds as "0:07", "12:34" or "1:02:03".
std::string ElapsedText(double seconds);
// "1,234 / 6,426 classes  0:07": how far a run is.
std::string ProgressText(size_t done, size_t total, double seconds, Language language);

}  // namespace brastok
