// Benchmarks of the conversion on class files held in memory: parsing only, parsing plus one merged
// unit, and parsing plus one unit per class. Each runs over a small jar, a middle-sized part of
// java.base (java/util) and the whole java.base jar, so that the cost per class can be compared
// across sizes; the counters report classes and bytes per second.
//
//   brastokpas_bench [--benchmark_* flags] [--jar=PATH]   (PATH replaces the java.base jar)
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ClassSet.h"
#include "classfile/JavaClassFile.h"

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

// Parses every class as a run in merged mode does before its merged phase.
std::vector<std::unique_ptr<TJavaClassFile>> ParseAll(const ClassSet& set) {
  std::vector<std::unique_ptr<TJavaClassFile>> converters;
  converters.reserve(set.classes.size());
  for (const auto& entry : set.classes) {
    auto converter = std::make_unique<TJavaClassFile>();
    converter->SetMultiMode(true);
    converter->SetIsUsesSuperClass(true);
    converter->SetRenameDuplicateClassNameTo_NNN(true);
    converter->ConvertData(entry.bytes, entry.name, "");
    converters.push_back(std::move(converter));
  }
  return converters;
}

void BM_Parse(benchmark::State& state, const ClassSet* set) {
  for (auto _ : state) {
    auto converters = ParseAll(*set);
    benchmark::DoNotOptimize(converters.data());
  }
  SetCounters(state, *set);
}

void BM_ParseAndWriteMergedUnit(benchmark::State& state, const ClassSet* set) {
  size_t unitSize = 0;
  for (auto _ : state) {
    auto converters = ParseAll(*set);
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
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  for (const ClassSet& set : Sets()) {
    benchmark::RegisterBenchmark(("Parse/" + set.label).c_str(), BM_Parse, &set)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ParseAndWriteMergedUnit/" + set.label).c_str(), BM_ParseAndWriteMergedUnit,
                                 &set)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ParseAndWriteUnitPerClass/" + set.label).c_str(),
                                 BM_ParseAndWriteUnitPerClass, &set)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
