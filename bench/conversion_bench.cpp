// Benchmarks of the conversion on class files held in memory: parsing only, parsing plus one merged
// unit, and parsing plus one unit per class. Each runs over a small jar, a middle-sized part of
// java.base (java/util) and the whole java.base jar, so that the cost per class can be compared
// across sizes; the counters report classes and bytes per second of wall time, since a merged unit
// of a large set is prepared and written on several threads. The Dex rows do the same from the DEX
// files made of java.base at build time (three files, as in an Android package): opening them is
// part of each round.
//
//   brastokpas_bench [--benchmark_* flags] [--jar=PATH]   (PATH replaces the java.base jar)
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassSet.h"
#include "base/ParallelFor.h"
#include "classfile/ClassReading.h"
#include "classfile/DexFile.h"
#include "app/ClassConversion.h"
#include "unitgen/UnitPlan.h"
#include "unitgen/UnitRender.h"

namespace {

using brastok::ConversionOptions;
using brastok::ConversionOutcome;
using brastok::TClassFile;
using brastok::UnitEntries;
using brastok::UnitRequest;
using brastok::bench::ClassSet;

// The options measured: package-private classes and registration, super classes, numbered names.
ConversionOptions BenchOptions(bool merged, bool declareExternalTypes = false) {
  ConversionOptions options;
  options.IsGetNoAccessForClass = true;
  options.IsAutoAddRegisterTypes = true;
  options.IsUsesSuperClass = true;
  options.RenameDuplicateClassNameTo_NNN = true;
  options.IsDeclareExternalTypes = declareExternalTypes;
  options.MultiMode = merged;
  return options;
}

// A class as a merged run keeps it for its unit: its model, and whether the unit declares it.
struct ParsedClass {
  TClassFile model;
  std::shared_ptr<const brastok::PreparedClass> prepared;  // null when the unit does not declare it
};

UnitRequest MergedRequest(const ConversionOptions& options) {
  UnitRequest request;
  request.mode = brastok::UnitMode::kMerged;
  request.options = options;
  request.unitName = "Androidapi.JNI.bench";
  return request;
}

// The merged unit of the declared classes, a place left empty for every other one.
std::string MergedUnit(const std::vector<std::unique_ptr<ParsedClass>>& parsed, const ConversionOptions& options) {
  UnitEntries entries;
  entries.reserve(parsed.size());
  for (const auto& p : parsed) entries.push_back(p->prepared ? brastok::UnitEntry(p->prepared, options) : brastok::UnitEntry());
  return brastok::RenderUnitText(brastok::PlanUnit(entries, MergedRequest(options)), brastok::SystemUnitStamps());
}

std::vector<ClassSet>& Sets() {
  static std::vector<ClassSet> sets;
  return sets;
}

void SetCounters(benchmark::State& state, const ClassSet& set) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.classes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.totalBytes));
  state.counters["classes"] = static_cast<double>(set.classes.size());
}

// Parses every class as a run in merged mode does before its merged phase: one after the other, or
// on several threads as the command line does for a large archive.
std::vector<std::unique_ptr<ParsedClass>> ParseAll(const ClassSet& set, const ConversionOptions& options,
                                                   bool onSeveralThreads = false) {
  std::vector<std::unique_ptr<ParsedClass>> parsed(set.classes.size());
  const UnitRequest request = MergedRequest(options);
  const unsigned threads = onSeveralThreads ? brastok::WorkerThreads(set.classes.size(), 256) : 1;
  std::vector<brastok::ClassReadScratch> scratch(threads);
  std::vector<brastok::ParameterListScratch> parameterScratch(threads);
  brastok::ParallelFor(set.classes.size(), threads, [&](size_t i, unsigned worker) {
    parsed[i] = std::make_unique<ParsedClass>();
    if (!brastok::ReadClassFile(set.classes[i].bytes, set.classes[i].name, parsed[i]->model, scratch[worker])) return;
    parsed[i]->prepared =
        brastok::ConvertClass(parsed[i]->model, request, brastok::SystemUnitStamps(), parameterScratch[worker]).prepared;
  });
  return parsed;
}

void BM_Parse(benchmark::State& state, const ClassSet* set) {
  for (auto _ : state) {
    auto parsed = ParseAll(*set, BenchOptions(true));
    benchmark::DoNotOptimize(parsed.data());
  }
  SetCounters(state, *set);
}

void WriteMergedUnit(benchmark::State& state, const ClassSet* set, bool parseOnSeveralThreads,
                     bool declareExternalTypes = false) {
  size_t unitSize = 0;
  for (auto _ : state) {
    const ConversionOptions options = BenchOptions(true, declareExternalTypes);
    auto parsed = ParseAll(*set, options, parseOnSeveralThreads);
    const std::string unit = MergedUnit(parsed, options);
    unitSize = unit.size();
    benchmark::DoNotOptimize(unit.data());
  }
  SetCounters(state, *set);
  state.counters["unit_MB"] = static_cast<double>(unitSize) / 1e6;
}

void BM_ParseAndWriteMergedUnit(benchmark::State& state, const ClassSet* set) {
  WriteMergedUnit(state, set, false);
}

void BM_ParseAndWriteMergedUnitDeclaringExternalTypes(benchmark::State& state, const ClassSet* set) {
  WriteMergedUnit(state, set, false, true);
}

void BM_ParseOnThreadsAndWriteMergedUnit(benchmark::State& state, const ClassSet* set) {
  WriteMergedUnit(state, set, true);
}

void BM_ParseAndWriteUnitPerClass(benchmark::State& state, const ClassSet* set) {
  for (auto _ : state) {
    UnitRequest request;
    request.options = BenchOptions(false);
    brastok::ClassReadScratch scratch;
    brastok::ParameterListScratch parameterScratch;
    for (const auto& entry : set->classes) {
      TClassFile model;
      if (!brastok::ReadClassFile(entry.bytes, entry.name, model, scratch)) continue;
      const std::string unit = brastok::ConvertClass(model, request, brastok::SystemUnitStamps(), parameterScratch).text;
      benchmark::DoNotOptimize(unit.data());
    }
  }
  SetCounters(state, *set);
}

// The DEX files of a set, held in memory.
struct DexSet {
  std::string label;
  std::vector<std::shared_ptr<const std::string>> files;
  size_t classes = 0;
  size_t totalBytes = 0;
};

std::vector<DexSet>& DexSets() {
  static std::vector<DexSet> sets;
  return sets;
}

DexSet LoadDexSet(const std::string& label, const std::vector<std::string>& paths) {
  DexSet set;
  set.label = label;
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    auto bytes =
        std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    set.totalBytes += bytes->size();
    set.classes += brastok::DexFile(bytes, path).ClassCount();
    set.files.push_back(std::move(bytes));
  }
  return set;
}

// Opens the DEX files and lays every class into its model, as ParseAll does from class files.
std::vector<std::unique_ptr<ParsedClass>> ParseAllDex(const DexSet& set) {
  std::vector<std::unique_ptr<ParsedClass>> parsed;
  parsed.reserve(set.classes);
  const UnitRequest request = MergedRequest(BenchOptions(true));
  brastok::ClassReadScratch scratch;
  brastok::ParameterListScratch parameterScratch;
  for (const auto& bytes : set.files) {
    const brastok::DexFile dex(bytes, "bench.dex");
    for (uint32_t c = 0; c < dex.ClassCount(); ++c) {
      auto& p = parsed.emplace_back(std::make_unique<ParsedClass>());
      brastok::ReadDexClass(dex, c, p->model, scratch);
      p->prepared = brastok::ConvertClass(p->model, request, brastok::SystemUnitStamps(), parameterScratch).prepared;
    }
  }
  return parsed;
}

void SetDexCounters(benchmark::State& state, const DexSet& set) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.classes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.totalBytes));
  state.counters["classes"] = static_cast<double>(set.classes);
}

void BM_ParseDex(benchmark::State& state, const DexSet* set) {
  for (auto _ : state) {
    auto parsed = ParseAllDex(*set);
    benchmark::DoNotOptimize(parsed.data());
  }
  SetDexCounters(state, *set);
}

void BM_ParseDexAndWriteMergedUnit(benchmark::State& state, const DexSet* set) {
  size_t unitSize = 0;
  for (auto _ : state) {
    auto parsed = ParseAllDex(*set);
    const std::string unit = MergedUnit(parsed, BenchOptions(true));
    unitSize = unit.size();
    benchmark::DoNotOptimize(unit.data());
  }
  SetDexCounters(state, *set);
  state.counters["unit_MB"] = static_cast<double>(unitSize) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string javaBase = BRASTOK_BENCH_JAVA_BASE_JAR;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--jar=", 6) == 0) javaBase = argv[i] + 6;
  }
  try {
    Sets().push_back(brastok::bench::LoadClassSet("shapes", BRASTOK_BENCH_SMALL_JAR));
    Sets().push_back(brastok::bench::LoadClassSet("java.util", javaBase, "java/util/"));
    Sets().push_back(brastok::bench::LoadClassSet("java.base", javaBase));
    const std::string dexFolder = BRASTOK_BENCH_JAVA_BASE_DEX_FOLDER;
    DexSets().push_back(LoadDexSet(
        "java.base", {dexFolder + "/classes.dex", dexFolder + "/classes2.dex", dexFolder + "/classes3.dex"}));
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  for (const ClassSet& set : Sets()) {
    benchmark::RegisterBenchmark(("Parse/" + set.label).c_str(), BM_Parse, &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ParseAndWriteMergedUnit/" + set.label).c_str(), BM_ParseAndWriteMergedUnit,
                                 &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ParseAndWriteMergedUnitDeclaringExternalTypes/" + set.label).c_str(),
                                 BM_ParseAndWriteMergedUnitDeclaringExternalTypes, &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ParseOnThreadsAndWriteMergedUnit/" + set.label).c_str(),
                                 BM_ParseOnThreadsAndWriteMergedUnit, &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ParseAndWriteUnitPerClass/" + set.label).c_str(),
                                 BM_ParseAndWriteUnitPerClass, &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const DexSet& set : DexSets()) {
    benchmark::RegisterBenchmark(("ParseDex/" + set.label).c_str(), BM_ParseDex, &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ParseDexAndWriteMergedUnit/" + set.label).c_str(),
                                 BM_ParseDexAndWriteMergedUnit, &set)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
