// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumvault {
namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Why no file can be made in folder, or nothing when one can.
std::string FolderProblem(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return "it is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

void CheckOutputFolder(const std::string& folder) {
    const std::string problem = FolderProblem(folder);
    if (!problem.empty()) {
        throw OutputRefused("Cannot write into folder " + Quoted(folder) + ": " + problem);
    }
}

bool IsRegularOrAbsent(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

void CheckOutputPath(const std::string& path, bool replace) {
    if (!path.empty() && path.back() == '/') {
        // "restored/" names a folder that is not there (an existing one is the caller's case).
        throw OutputRefused("Cannot write to " + Quoted(path) + ": no such folder");
    }
    const std::string folder = FolderOf(path);
    const std::string problem = FolderProblem(folder);
    if (!problem.empty()) {
        throw OutputRefused("Cannot write " + Quoted(path) + " into folder " + Quoted(folder) +
                            ": " + problem);
    }
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return;  // nothing there: a new file
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A dangling link: the write creates the file it leads to.
        if (errno == ENOENT) return;
        throw OutputRefused("Cannot write to " + Quoted(path) + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw OutputRefused(Quoted(path) + " is not a regular file; choose another output");
    }
    if (!replace) throw OutputRefused(Quoted(path) + " exists; give --force to replace it");
    // By its mode bits as well as by access(): the superuser may write anything, and a file
    // its owner made read-only is still not to be replaced.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(path.c_str(), W_OK) != 0) {
        throw OutputRefused(Quoted(path) + " is read-only; it is not replaced");
    }
}

void CheckStoredNameOutput(const std::string& folder, const std::string& name, bool replace) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0) {
        if (S_ISLNK(link.st_mode)) {
            throw OutputRefused(Quoted(path) +
                                " is a symbolic link; a stored name never replaces one (name the "
                                "file itself as the output to write there)");
        }
        if (!name.empty() && name.front() == '.') {
            throw OutputRefused(Quoted(path) +
                                " is a hidden file; a stored name never replaces one (name the "
                                "file itself as the output to write there)");
        }
    }
    CheckOutputPath(path, replace);
}

}  // namespace lumvault
