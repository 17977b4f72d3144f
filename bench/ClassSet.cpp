/*
 * Loads matching jar entries one after another through a single read-only libzip handle, adding up
 * their uncompressed sizes; an entry that cannot be opened or read in full ends the whole load
 * with an exception.
 */
#include "ClassSet.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace brastok::bench {

ClassSet LoadClassSet(const std::string& label, const std::string& jarPath, const std::string& prefix) {
  int error = 0;
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive(zip_open(jarPath.c_str(), ZIP_RDONLY, &error),
                                                   &zip_discard);
  if (!archive) throw std::runtime_error("cannot open " + jarPath);
  ClassSet set;
  set.label = label;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    const std::string name = stat.name;
    // The length test comes first because size() - 6 would wrap around for a shorter name;
    // "A.class" has 7 characters, so its comparison starts at 1.
    if (name.size() < 6 || name.compare(name.size() - 6, 6, ".class") != 0) continue;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    if (!file) throw std::runtime_error("cannot read " + name + " in " + jarPath);
    std::string bytes(stat.size, '\0');
    if (zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
      throw std::runtime_error("cannot read " + name + " in " + jarPath);
    }
    // Counted before the move below, which leaves the string's contents unspecified.
    set.totalBytes += bytes.size();
    set.classes.push_back({name, std::move(bytes)});
  }
  return set;
}

}  // namespace brastok::bench
