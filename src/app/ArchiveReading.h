// Reading the class files of a zip archive into memory, also those of the jars an Android library
// (.aar) carries inside it, and the DEX files of an app.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ClassSources.h"

namespace brastok {

// A file of an archive read into memory.
struct EntryInMemory {
  std::string name;  // the entry's name
  std::shared_ptr<const std::string> bytes;
};

// What an archive held.
struct ArchiveFindings {
  // The class entries that are wanted, in archive order, each under its name in the run.
  std::vector<ClassSource> classFiles;
  // Android's compiled form: "classes.dex", "classes2.dex", ... at the root of an archive with no
  // class entry and no "classes.jar", in that order.
  std::vector<EntryInMemory> dexFiles;
  // Class entries under "META-INF/versions/<N>/" that have no entry at their base path: left out
  // (those that have one are left out in silence, as the base entry stands for the class). Their
  // names, those of a jar inside the archive after "<jar entry>!".
  std::vector<std::string> versionedWithoutBase;
};

// What the reading of one run's inputs shares from one archive to the next.
struct ArchiveReadContext {
  ClassFileNames& names;
  InputByteBudget& budget;
  const InputReading& how;
};

// Reads every entry of `archivePath` whose name ends in ".class" (ignoring case):
//  - Names are UTF-8 when the archive marks them so or when their bytes are valid UTF-8, else CP-437.
//  - A name is split at "/" and normalised ("" and "." dropped, ".." drops the part before it); a
//    name that starts with "/" or climbs above the archive's root is skipped.
//  - Class entries under "META-INF/versions/" (a multi-release jar's copies for later Java releases)
//    are not read: the base entry stands for the class.
//  - Each entry takes its name from `context.names`, in archive order; only the entries that
//    `context.how.wanted` wants by that name are inflated.
//  - An archive with no class entry of its own but with "classes.jar" at its root (an Android
//    library) has the class entries of that jar read instead, then those of every "libs/*.jar" in the
//    byte order of their names, each by the rules above. Messages name those jars
//    "<archivePath>!<entry name>". Jars inside them are not looked into.
//  - An archive with neither (an app, or a jar made for a device) has its "classes.dex",
//    "classes2.dex", "classes3.dex", ... at the root read, under the checks a class entry gets.
// Throws std::runtime_error for an archive (or a jar inside it) that cannot be opened or is damaged,
// for an entry read that is encrypted, compressed otherwise than stored or deflated, or that
// inflates beyond the size its header declares (the earliest such entry in archive order), and when
// the run's byte budget would be passed.
ArchiveFindings ReadArchive(const std::string& archivePath, ArchiveReadContext& context);

// The normalised relative path of an entry name, or "" when the entry is to be skipped.
std::string NormaliseEntryName(const std::string& entryName);

}  // namespace brastok
