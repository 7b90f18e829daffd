# Writes OUTPUT, a C++ source defining forms::FallbackFontData() over the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT_NAME}; do not edit.\n#include \"FallbackFont.h\"\n\nnamespace forms {\nnamespace {\nconst unsigned char kData[${size}] = {\n${bytes}\n};\n}  // namespace\n\nstd::span<const unsigned char> FallbackFontData() { return kData; }\n\n}  // namespace forms\n")
