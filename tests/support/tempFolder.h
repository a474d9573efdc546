// tempFolder: a fresh folder under /tmp for one test, removed with everything
// in it when the test ends; entered, it is also the working directory meanwhile.
#ifndef TEMPFOLDER_H
#define TEMPFOLDER_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class tempFolder {
public:
    enum use { keepWorkingDirectory, enter };

    explicit tempFolder(const std::string& prefix, use how = keepWorkingDirectory)
    {
        std::string name = "/tmp/" + prefix + ".XXXXXX";
        if (!mkdtemp(name.data())) {
            ADD_FAILURE() << "cannot make a folder for " << prefix;
            return;
        }
        folder = name;
        if (how == enter) {
            previous = std::filesystem::current_path();
            std::filesystem::current_path(folder);
        }
    }
    ~tempFolder()
    {
        if (!previous.empty())
            std::filesystem::current_path(previous);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    tempFolder(const tempFolder&) = delete;
    tempFolder& operator=(const tempFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(const std::string& name) const { return folder / name; }

    // The names of the files in it now.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

private:
    std::filesystem::path folder;
    std::filesystem::path previous;
};

// Everything a file holds, byte for byte; empty if it cannot be read.
inline std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

#endif
