# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes OUTPUT, a C++ file holding every file of FILES (names under MEDIA_DIR) as a byte
# array in the table kEmbeddedFiles (see embedded_media.h).
#   cmake -DOUTPUT=... -DMEDIA_DIR=... -DFILES=a;b -P embed_files.cmake
set(body "// Generated from ${MEDIA_DIR} by embed_files.cmake; do not edit.\n")
string(APPEND body "#include \"embedded_media.h\"\n\nnamespace zevo::demo {\nnamespace {\n\n")
set(table "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${MEDIA_DIR}/${name}" hex HEX)
  file(SIZE "${MEDIA_DIR}/${name}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line keeps the generated file readable in a diff tool.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "constexpr unsigned char kFile${index}[] = {\n    ${bytes}};\n\n")
  string(APPEND table "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "} // namespace\n\nconst EmbeddedFile kEmbeddedFiles[] = {\n${table}};\n")
string(APPEND body "const std::size_t kEmbeddedFileCount = ${index};\n\n} // namespace zevo::demo\n")
file(WRITE "${OUTPUT}" "${body}")
