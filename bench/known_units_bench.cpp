// What reading the known declarations costs a run: the shipped inventory (the default of every run),
// and a folder of 70 units laid out as Delphi's source\rtl\android is (about 6 MB, made here from
// the shipped inventory: forward declarations, class and instance interfaces with their methods,
// {class} markers, GUIDs, declarations commented out with //, { } and (* *), {$IFDEF} blocks),
// each beside a whole merged run over java.base that reads it as its RTL.
//
//   brastokpas_known_units_bench [--benchmark_* flags]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/ConversionRun.h"
#include "app/FileSystem.h"
#include "app/KnownUnits.h"
#include "app/OptionTable.h"
#include "base/Platform.h"

namespace {

using brastok::KnownClass;

constexpr size_t kUnitCount = 70;
constexpr size_t kMethodsPerInterface = 19;

std::string Guid(size_t n) {
  char text[64];
  std::snprintf(text, sizeof text, "['{%08zX-1D2E-4F50-8A6B-%012zX}']", n, n * 7919);
  return text;
}

// One class as the RTL declares it: the class interface, the instance interface under its
// attribute, the import class.
void AppendClassBlock(const KnownClass& known, size_t n, std::string& text) {
  const std::string& name = known.pascalName;
  text += "  " + name + "Class = interface(JObjectClass)\n    " + Guid(2 * n) + "\n";
  text += "    {class} function _GetCREATOR: JParcelable_Creator; cdecl;\n";
  text += "    {class} function init: " + name + "; cdecl; overload;\n";
  text +=
      "    {class} function init(context: JContext; attrs: JAttributeSet): " + name + "; cdecl; overload;\n";
  text += "    {class} property CREATOR: JParcelable_Creator read _GetCREATOR;\n  end;\n\n";
  text += "  [JavaSignature('" + known.javaClass + "')]\n";
  text += "  " + name + " = interface(JObject)\n    " + Guid(2 * n + 1) + "\n";
  for (size_t m = 0; m < kMethodsPerInterface; ++m) {
    text += "    function getValue" + std::to_string(m) +
            "(index: Integer; defaultValue: JString): JString; cdecl;";
    text += m % 5 == 0 ? "//Deprecated\n" : "\n";
  }
  text += "    procedure setListener(listener: JView_OnClickListener); cdecl;\n  end;\n";
  text += "  TJ" + name.substr(1) + " = class(TJavaGenericImport<" + name + "Class, " + name + ">) end;\n\n";
}

// Declarations the RTL comments out: they must declare nothing, and cost a scan all the same.
void AppendCommentedOut(size_t n, std::string& text) {
  const std::string name = "JGone" + std::to_string(n);
  switch (n % 3) {
    case 0:
      text += "  // [JavaSignature('gone/Gone" + std::to_string(n) + "')]\n  // " + name +
              " = interface(JObject)\n  //   " + Guid(n) + "\n  // end;\n\n";
      break;
    case 1:
      text += "  {\n  [JavaSignature('gone/Gone" + std::to_string(n) + "')]\n  " + name +
              " = interface(JObject)\n  end;\n  }\n\n";
      break;
    default:
      text += "  (*\n  [JavaSignature('gone/Gone" + std::to_string(n) + "')]\n  " + name +
              " = interface(JObject)\n    " + Guid(n) + "\n  end;\n  *)\n\n";
  }
}

std::string UnitText(const std::string& unitName, const std::vector<const KnownClass*>& classes,
                     size_t first) {
  std::string text = "{*******************************************************}\n{  " + unitName +
                     ": laid out as Delphi's Android RTL units are  "
                     "}\n{*******************************************************}\n\n";
  text += "unit " + unitName +
          ";\n\ninterface\n\n{$IFDEF ANDROID}\nuses\n  Androidapi.JNIBridge,\n"
          "  Androidapi.JNI.JavaTypes;\n\ntype\n// ===== Forward declarations =====\n\n";
  for (const KnownClass* known : classes) {
    text += "  " + known->pascalName + "Class = interface;//" + known->javaClass + "\n";
    text += "  " + known->pascalName + " = interface;\n";
  }
  text += "\n// ===== Interface declarations =====\n\n";
  for (size_t i = 0; i < classes.size(); ++i) {
    AppendClassBlock(*classes[i], first + i, text);
    if (i % 4 == 3) AppendCommentedOut(first + i, text);
  }
  text += "{$ENDIF}\n\nimplementation\n\nprocedure RegisterTypes;\nbegin\n";
  for (const KnownClass* known : classes) {
    text += "  TRegTypes.RegisterType('" + unitName + "." + known->pascalName + "', TypeInfo(" + unitName +
            "." + known->pascalName + "));\n";
  }
  text += "end;\n\ninitialization\n  RegisterTypes;\nend.\n";
  return text;
}

// The shipped inventory's classes spread over kUnitCount units; returns the folder's size in bytes.
size_t WriteUnitFolder(const std::string& folder) {
  const brastok::KnownReading shipped = brastok::ReadKnownDeclarations({}, "");
  const std::vector<KnownClass>& all = shipped.declarations->Classes();
  size_t bytes = 0;
  for (size_t u = 0; u < kUnitCount; ++u) {
    std::vector<const KnownClass*> classes;
    for (size_t i = u; i < all.size(); i += kUnitCount) classes.push_back(&all[i]);
    const std::string unitName = "Androidapi.JNI.Bench" + std::to_string(u);
    const std::string text = UnitText(unitName, classes, u * 1000);
    brastok::OutputFile file;
    std::error_code error = file.Open(brastok::PathFromUtf8(folder + "/" + unitName + ".pas"),
                                      brastok::OutputFile::Mode::kReplace);
    if (!error) error = file.Write(text.data(), text.size());
    if (const std::error_code closed = file.Close(); !error) error = closed;
    if (error) throw std::runtime_error("cannot write the bench units: " + error.message());
    bytes += text.size();
  }
  return bytes;
}

struct BenchFolder {
  brastok::ScopedTempDirectory root;
  std::string units = root.path() + "/rtl-android";
  std::string output = root.path() + "/out";
  size_t unitBytes = 0;
  BenchFolder() {
    std::filesystem::create_directories(brastok::PathFromUtf8(units));
    std::filesystem::create_directories(brastok::PathFromUtf8(output));
    unitBytes = WriteUnitFolder(units);
  }
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

void ReadRtl(benchmark::State& state, const std::string& rtl) {
  size_t classes = 0;
  for (auto _ : state) {
    const brastok::KnownReading reading = brastok::ReadKnownDeclarations({}, rtl);
    classes = reading.declarations->Size();
    benchmark::DoNotOptimize(reading.declarations.get());
  }
  state.counters["classes"] = static_cast<double>(classes);
}

void BM_ReadShippedInventory(benchmark::State& state) { ReadRtl(state, ""); }

void BM_ReadUnitFolder(benchmark::State& state) {
  ReadRtl(state, Folder().units);
  state.counters["MB"] = static_cast<double>(Folder().unitBytes) / 1e6;
}

class SilentHost : public brastok::RunHost {
 public:
  void AddInfo(const std::string&) override {}
  void Refuse(const std::string& text, brastok::RunField, const std::string& subject) override {
    throw std::runtime_error(text + " " + subject);
  }
  brastok::ConversionOptions CurrentOptions() override { return brastok::DefaultOptions(); }
  void ReportError(const std::string& message) override { throw std::runtime_error(message); }
};

// A whole merged run over java.base, its RTL read from `rtl` (empty: the shipped inventory).
void MergedJavaBaseRun(benchmark::State& state, const std::string& rtl) {
  for (auto _ : state) {
    SilentHost host;
    brastok::RunRequest request;
    request.inputPaths = {BRASTOK_BENCH_JAVA_BASE_JAR};
    request.outputDir = Folder().output;
    request.rtlPath = rtl;
    if (brastok::RunConversion(request, host) != brastok::RunOutcome::kCompleted)
      state.SkipWithError("the run did not complete");
  }
}

void BM_MergedJavaBaseRunWithShippedInventory(benchmark::State& state) { MergedJavaBaseRun(state, ""); }
void BM_MergedJavaBaseRunWithUnitFolder(benchmark::State& state) { MergedJavaBaseRun(state, Folder().units); }

BENCHMARK(BM_ReadShippedInventory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadUnitFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergedJavaBaseRunWithShippedInventory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergedJavaBaseRunWithUnitFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
