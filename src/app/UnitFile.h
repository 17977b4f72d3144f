// Saving a unit to its file, byte for byte the same on every system: UTF-8 with a byte-order mark
// and CR LF after every line, the last one too (a lone CR or LF in the text also ends a line). The
// file is written beside its target and renamed over it once it is whole, so a failed save leaves
// no partial unit. Paths are UTF-8 text; failures throw std::runtime_error naming the unit's file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/Platform.h"
#include "unitgen/UnitRender.h"

namespace brastok {

// A unit's file as its text comes, piece after piece (a UnitSink for the renderer), so that a large
// unit is never held whole.
class UnitFileWriter final : public UnitSink {
 public:
  // Opens the partial file beside `path`.
  explicit UnitFileWriter(std::string path);
  // Removes the partial file of a save that did not commit.
  ~UnitFileWriter() override;
  UnitFileWriter(const UnitFileWriter&) = delete;
  UnitFileWriter& operator=(const UnitFileWriter&) = delete;

  void Write(std::string_view text) override;
  // Ends the last line, closes the partial file and renames it over the unit's file.
  void Commit();

 private:
  void Append(const char* data, size_t size);
  void Flush();

  std::string path_;
  std::filesystem::path temporary_;
  OutputFile file_;
  std::string buffer_;
  bool lineOpen_ = false;      // text was written since the last line end
  bool afterCr_ = false;       // the last character written was a CR, whose LF may come next
  bool committed_ = false;
};

// Saves a unit's whole text.
void SaveUnitText(const std::string& path, const std::string& text);

}  // namespace brastok
