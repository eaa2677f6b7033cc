// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A served song file as TagLib meets it: whatever the body, tagging either leaves the song
// as served or writes the tag in front of the served audio.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "files/song_tag_writer.h"
#include "os/unique_fd.h"

namespace {

std::string ReadAll(const zevo::FilePath& path)
{
    std::ifstream in(path.Native(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One folder per process, removed at its end; the partial files of each input go with it.
const zevo::FilePath& Folder()
{
    static const zevo::FilePath folder = [] {
        zevo::FilePath path("/tmp/zevo-fuzz-tags-" + std::to_string(::getpid()));
        ::mkdir(path.CStr(), 0700);
        std::atexit([] { ::rmdir(Folder().CStr()); });
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string served(reinterpret_cast<const char*>(data), size);
    // As a download leaves it, and as the download tags it: TagLib sees only a song that
    // starts like an mp3.
    const zevo::PartialFile song(Folder());
    if (!song.Valid() || !zevo::WriteAll(song.Fd(), served.data(), served.size()))
        std::abort();
    if (!zevo::StartsLikeMp3(song.Fd()))
        return 0;
    const zevo::PartialFile copy(Folder());
    if (!copy.Valid())
        std::abort();
    const zevo::SongTags tags{"\xC7\xE7\xCC\xEC", "Singer", "Album",
                              std::string("\xFF\xD8\xFF\xE0", 4) + "cover"};
    const zevo::TagWriteResult result = zevo::WriteTaggedCopy(song, copy, tags);
    if (ReadAll(song.Path()) != served)
        std::abort(); // the served song is only read
    if (result == zevo::TagWriteResult::Tagged && ReadAll(copy.Path()).compare(0, 3, "ID3") != 0)
        std::abort();
    return 0;
}
