#pragma once

// Which of the dropped items, and which items inside dropped folders, become records.
struct ScanOptions
{
    bool includeSubfolders = true; // search a dropped folder through all its levels
    bool includeFolders = false;   // folders become records too
    bool foldersOnly = false;      // only folders become records
    // Treat packages as folders. Linux has no packages: this changes nothing there.
    bool descendIntoPackages = false;

    bool wantsFolders() const { return includeFolders || foldersOnly; }
    bool wantsFiles() const { return !foldersOnly; }

    friend bool operator==(const ScanOptions &, const ScanOptions &) = default;
};
