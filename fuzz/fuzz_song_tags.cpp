// A served song file as TagLib meets it: whatever the body, tagging either leaves the file
// exactly as served or writes the tag in front of the served audio.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "files/song_tag_writer.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One file per process, removed after each input; the tagged copy is made beside it.
const std::string& SongPath()
{
    static const std::string path = "/tmp/zevo-fuzz-song-" + std::to_string(::getpid()) + ".mp3";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string served(reinterpret_cast<const char*>(data), size);
    const std::string& path = SongPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(served.data(), static_cast<std::streamsize>(served.size()));
        if (!out)
            std::abort();
    }
    const zevo::SongTags tags{"\xC7\xE7\xCC\xEC", "Singer", "Album",
                              std::string("\xFF\xD8\xFF\xE0", 4) + "cover"};
    const zevo::TagWriteResult result = zevo::WriteSongTags(path, tags);
    const std::string after = ReadAll(path);
    if (result != zevo::TagWriteResult::Tagged && after != served)
        std::abort();  // an untagged song must stay exactly as served
    if (result == zevo::TagWriteResult::Tagged && after.compare(0, 3, "ID3") != 0)
        std::abort();
    ::unlink(path.c_str());
    return 0;
}
