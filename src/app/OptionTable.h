// The options of a run, one row each: everything the fronts need to know of an option. The
// settings file's section "Common", the window's check boxes, the command line's --set and --help and
// the fuzz targets' option bits are all made from this table, so that a new option is one new row
// (and a field of ConversionOptions) plus the code that uses it. Where a check box sits is the
// window's own layout: it keeps the places by key (app/window/MainWindow.cpp), and a row without
// one stops the window from opening.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "translate/ConversionOptions.h"

namespace brastok {

struct OptionRow {
  const char* key;                  // the settings file's key, and the command line's --set KEY
  bool ConversionOptions::*member;  // the option it sets
  bool defaultValue;                // when the settings file does not say (the window's first start)
  const char* caption;              // the check box's text
  const char* control;              // the check box's object name (the window places it by key)
  int readRank;                     // its turn when the settings file is read (0 first)
  const char* summary;              // one line of --help
};

inline constexpr size_t kOptionCount = 11;

// In the order the keys are written to the settings file.
extern const std::array<OptionRow, kOptionCount> kOptionTable;

// Every option at its table default.
ConversionOptions DefaultOptions();
// True when every option of the table has the same value in both.
bool SameOptions(const ConversionOptions& a, const ConversionOptions& b);
// The row of a settings key (compared exactly), or null.
const OptionRow* FindOption(std::string_view key);
// The rows in their reading order.
std::array<const OptionRow*, kOptionCount> OptionsInReadOrder();

}  // namespace brastok
