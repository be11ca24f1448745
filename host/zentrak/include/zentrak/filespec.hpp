#pragma once
// Host file names: "C:\dir\name" on a drive, "\dir\name" on the current drive,
// "\\server\share\name", or relative names. This host runs on a file system without drives:
// a test names the directory that stands for each drive's root (and for "\\"), and
// CFI_native_path gives the path to open.
#include <string>

// The folder and the name joined by one separator (the folder's own "/" or "\" when it ends in
// one); the name alone for an empty folder.
std::string CFI_merge_filespec(const std::string& folder, const std::string& name);
// The current drive, 1 for A; 3 (C) in a new session.
int _getdrive();
void CFI_set_current_drive_for_test(int drive);
// The directory that stands for the root of the drive (a letter), or of "\\" for 0.
void CFI_set_drive_root_for_test(char drive, const std::string& directory);
// The path to open: a drive letter and colon (or a leading "\\") replaced by the directory named
// for it, every "\" made "/". A name on a drive no test named stays as it is, and so opens nothing.
std::string CFI_native_path(const std::string& name);
