// Laying out the class files of a zip archive in a folder, also those of the jars an Android
// library (.aar) carries inside it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brastok {

// A file of an archive read into memory.
struct EntryInMemory {
  std::string name;  // the entry's name
  std::shared_ptr<const std::string> bytes;
};

// What an archive held besides the class entries that were written.
struct ArchiveFindings {
  // Android's compiled form: "classes.dex", "classes2.dex", ... at the root of an archive with no
  // class entry and no "classes.jar", in that order.
  std::vector<EntryInMemory> dexFiles;
  // Class entries under "META-INF/versions/<N>/" that have no entry at their base path: left out
  // (those that have one are left out in silence, as the base entry stands for the class). Their
  // names, those of a jar inside the archive after "<jar entry>!".
  std::vector<std::string> versionedWithoutBase;
};

// Extracts every entry of `archivePath` whose name ends in ".class" (ignoring case) into `destDir`,
// keeping the entries' folders. Nothing else of the archive is written.
//  - Names are UTF-8 when the archive marks them so or when their bytes are valid UTF-8, else CP-437.
//  - A name is split at "/" and normalised ("" and "." dropped, ".." drops the part before it); a
//    name that starts with "/" or climbs above `destDir` is skipped. No symbolic link is created.
//  - Class entries under "META-INF/versions/" (a multi-release jar's copies for later Java releases)
//    are not extracted: the base entry stands for the class.
//  - An entry whose target already exists is written as <stem>_<n><ext> with the smallest n >= 2
//    that is free, so that repeated names are converted too.
//  - An archive with no class entry of its own but with "classes.jar" at its root (an Android
//    library) has the class entries of that jar extracted instead, then those of every "libs/*.jar"
//    in the byte order of their names, each by the rules above. Those jars are read into memory;
//    messages name them "<archivePath>!<entry name>". Jars inside them are not looked into.
//  - An archive with neither (an app, or a jar made for a device) has its "classes.dex",
//    "classes2.dex", "classes3.dex", ... at the root read into memory, under the checks a class entry
//    gets, and returned; nothing is written for them.
//  - Into a folder that holds files already (a later input of the run), nothing is overwritten:
//    the same rule gives an entry that meets an earlier file a free name.
// `stopRequested`, when given, is asked before every entry, from several threads at once; once it
// answers true, the entries not yet begun are left out and the function returns.
// Throws std::runtime_error for an archive (or a jar inside it) that cannot be opened or is damaged,
// for a class entry or inner jar that is encrypted, compressed otherwise than stored or deflated,
// or that inflates beyond the size its header declares, and for a file that blocks a folder a later
// entry needs.
ArchiveFindings ExtractClassEntries(const std::string& archivePath, const std::string& destDir,
                                    const std::function<bool()>& stopRequested = {});

// `wanted` when nothing exists there, else <stem>_<n><ext> beside it with the smallest n >= 2 that
// is free: where a file goes that must not overwrite one of the same name.
std::filesystem::path FreeTargetPath(const std::filesystem::path& wanted);

// The normalised relative path of an entry name, or "" when the entry is to be skipped.
std::string NormaliseEntryName(const std::string& entryName);

}  // namespace brastok
