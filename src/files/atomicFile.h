// atomicFile: files written whole or not at all, under a given name or under
// the first free numbered name, never replacing a file that is already there;
// and files read whole, within a size limit.
#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Writes a file's contents to an open stream; on failure returns false with a
// short reason (the stream's own errors are found by the caller).
typedef std::function<bool(std::FILE* file, std::string& reason)> contentWriter;

// Writes path through a temporary file beside it, renamed over path only once
// complete and flushed. On failure returns false with error set to
// "cannot write '<path>': <reason>", and no file is left behind; an exception
// from write (out of memory) is passed on, also leaving nothing behind.
bool writeWholeFile(const std::string& path, const contentWriter& write, std::string& error);

// One file of a numbered set: prefix-NNNN<suffix>, written by write.
struct numberedPart {
    std::string suffix;
    contentWriter write;
};

// Writes every part under prefix-NNNN<suffix> with the first number from 0001
// on that is free for all of them, never replacing an existing file (even one
// created by another program meanwhile). Returns the names used, in the order
// of parts, or nothing with error set and nothing left on disk (nor when a
// part's writer throws: the exception is passed on).
std::vector<std::string> writeNumberedFiles(const std::string& prefix,
                                            const std::vector<numberedPart>& parts,
                                            std::string& error);

// readWholeFile's problem for a file over the limit.
extern const char* const tooLarge;

// Reads the regular file at path into bytes, at most limit bytes of it: the
// open file itself is checked (fstat), and a file over the limit, even one
// that grows while read or claims a size of 0, is refused with problem set to
// tooLarge. Otherwise false with problem the system's reason, or "not a
// regular file" (a folder, a device, a FIFO, which is not waited on).
bool readWholeFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& problem);
// One file of a numbered set whose contents name the set's other files: write
// is given the set's stem, prefix-NNNN.
struct stemPart {
    std::string suffix;
    std::function<bool(std::FILE* file, const std::string& stem, std::string& reason)> write;
};

// As writeNumberedFiles, each part written once its number is chosen.
std::vector<std::string> writeNumberedSet(const std::string& prefix, const std::vector<stemPart>& parts,
                                          std::string& error);

// The call that gives a finished numbered file its name: ::link, unless a
// test stands in for a file system without hard links.
extern int (*hardLink)(const char* from, const char* to);

#endif
