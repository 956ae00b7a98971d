# Writes a C++ source that holds the bytes of files and defines pixels::ResourceBytes over them:
#   cmake -DOUTPUT=Embedded.cpp -P Embed.cmake NAME file NAME file…
# Linux executables have no resource section, so the pictures travel as constant arrays.

# The pairs follow the script's own path on the command line.
set(first -1)
foreach(i RANGE ${CMAKE_ARGC})
  if(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
    break()
  endif()
endforeach()
if(first LESS 0 OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=file.cpp -P Embed.cmake NAME file NAME file...")
endif()

# CMake's regular expressions know no {16}.
string(REPEAT "0x..," 16 sixteen)

set(arrays "")
set(entries "")
set(index 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${first} ${last} 2)
  math(EXPR j "${i} + 1")
  if(j GREATER last)
    message(FATAL_ERROR "Embed.cmake: resource ${CMAKE_ARGV${i}} has no file")
  endif()
  set(name "${CMAKE_ARGV${i}}")
  set(file "${CMAKE_ARGV${j}}")
  file(READ "${file}" hex HEX)
  if(hex STREQUAL "")
    message(FATAL_ERROR "Embed.cmake: ${file} is empty or missing")
  endif()
  # Sixteen bytes a line, so a diff of the generated file stays readable.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "// ${file}\nconstexpr unsigned char resource${index}[] = {\n    ${bytes}};\n\n")
  string(APPEND entries "    {\"${name}\", resource${index}, sizeof resource${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}" "// Made by resources/Embed.cmake from the files named below; edits here are lost.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include \"ui/pixels/Decode.h\"

namespace {

${arrays}struct Entry {
    std::string_view name;
    const unsigned char* bytes;
    std::size_t size;
};

constexpr Entry entries[] = {
${entries}};

}  // namespace

namespace pixels {

std::span<const std::byte> ResourceBytes(std::string_view name) {
    const auto found = std::find_if(std::begin(entries), std::end(entries),
                                    [&](const Entry& entry) { return entry.name == name; });
    if (found == std::end(entries)) return {};
    return std::as_bytes(std::span(found->bytes, found->size));
}

}  // namespace pixels
")
