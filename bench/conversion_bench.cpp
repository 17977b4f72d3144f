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
#include "classfile/DexFile.h"
#include "unitgen/JavaClassFile.h"

namespace {

using brastok::TJavaClassFile;
using brastok::bench::ClassSet;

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
// With `declareExternalTypes`, the unit written from them declares the classes it only refers to.
std::vector<std::unique_ptr<TJavaClassFile>> ParseAll(const ClassSet& set, bool onSeveralThreads = false,
                                                      bool declareExternalTypes = false) {
  std::vector<std::unique_ptr<TJavaClassFile>> converters(set.classes.size());
  for (auto& converter : converters) {
    converter = std::make_unique<TJavaClassFile>();
    converter->SetMultiMode(true);
    converter->SetIsUsesSuperClass(true);
    converter->SetRenameDuplicateClassNameTo_NNN(true);
    converter->SetIsDeclareExternalTypes(declareExternalTypes);
  }
  const unsigned threads = onSeveralThreads ? brastok::WorkerThreads(set.classes.size(), 256) : 1;
  brastok::ParallelFor(set.classes.size(), threads, [&](size_t i, unsigned) {
    converters[i]->ConvertData(set.classes[i].bytes, set.classes[i].name, "");
  });
  return converters;
}

void BM_Parse(benchmark::State& state, const ClassSet* set) {
  for (auto _ : state) {
    auto converters = ParseAll(*set);
    benchmark::DoNotOptimize(converters.data());
  }
  SetCounters(state, *set);
}

void WriteMergedUnit(benchmark::State& state, const ClassSet* set, bool parseOnSeveralThreads,
                     bool declareExternalTypes = false) {
  size_t unitSize = 0;
  for (auto _ : state) {
    auto converters = ParseAll(*set, parseOnSeveralThreads, declareExternalTypes);
    brastok::TJavaClassFileList list;
    list.reserve(converters.size());
    for (auto& c : converters) list.push_back(c->LastClassName().empty() ? nullptr : c.get());
    std::string jarName = "bench.jar";
    const std::string unit = TJavaClassFile::ConvertToDelphiUnits(list, jarName);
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
    for (const auto& entry : set->classes) {
      TJavaClassFile converter;
      converter.SetIsUsesSuperClass(true);
      converter.SetRenameDuplicateClassNameTo_NNN(true);
      const std::string unit = converter.ConvertData(entry.bytes, entry.name, "");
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

// Opens the DEX files and lays every class into its converter, as ParseAll does from class files.
std::vector<std::unique_ptr<TJavaClassFile>> ParseAllDex(const DexSet& set) {
  std::vector<std::unique_ptr<TJavaClassFile>> converters;
  converters.reserve(set.classes);
  for (const auto& bytes : set.files) {
    const brastok::DexFile dex(bytes, "bench.dex");
    for (uint32_t c = 0; c < dex.ClassCount(); ++c) {
      auto& converter = converters.emplace_back(std::make_unique<TJavaClassFile>());
      converter->SetMultiMode(true);
      converter->SetIsUsesSuperClass(true);
      converter->SetRenameDuplicateClassNameTo_NNN(true);
      converter->LoadDexClass(dex, c);
      converter->ConvertLoaded();
    }
  }
  return converters;
}

void SetDexCounters(benchmark::State& state, const DexSet& set) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.classes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.totalBytes));
  state.counters["classes"] = static_cast<double>(set.classes);
}

void BM_ParseDex(benchmark::State& state, const DexSet* set) {
  for (auto _ : state) {
    auto converters = ParseAllDex(*set);
    benchmark::DoNotOptimize(converters.data());
  }
  SetDexCounters(state, *set);
}

void BM_ParseDexAndWriteMergedUnit(benchmark::State& state, const DexSet* set) {
  size_t unitSize = 0;
  for (auto _ : state) {
    auto converters = ParseAllDex(*set);
    brastok::TJavaClassFileList list;
    list.reserve(converters.size());
    for (auto& c : converters) list.push_back(c->LastClassName().empty() ? nullptr : c.get());
    std::string jarName = "bench.dex";
    const std::string unit = TJavaClassFile::ConvertToDelphiUnits(list, jarName);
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
