#pragma once
// File systems that refuse a write, for the tests of what a program does
// then: a small disk, full or nearly; a folder that cannot be written.
#include <QString>

namespace testsupport {

// A small disk of its own (a memory file system mounted for the test),
// filled up but for `freeBytes`. Mounting needs the right to mount (root):
// without it mounted() is false and the test is skipped.
class SmallDisk {
public:
    explicit SmallDisk(long long freeBytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    QString path() const { return path_; }
    // Fills what room is left but for `leave` bytes (another program
    // filling the disk).
    void fillUp(long long leave = 0) const;

private:
    QString path_;
    bool mounted_ = false;
};

// An existing folder or file that cannot be written while the object
// lives: its mode says so and, for a user the mode does not hold back
// (root), it is mounted read-only over itself (the folder a file is in
// stays writable). readOnly() tells whether writing into it fails now. Its
// mode is put back afterwards.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;
    bool readOnly() const;

private:
    QString path_;
    unsigned mode_ = 0755;
    bool mounted_ = false;
};

} // namespace testsupport
