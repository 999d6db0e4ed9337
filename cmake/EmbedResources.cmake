# Writes OUT: a C++ source holding the compiled resources RES as bytes, which
# registers them with the layer's resource reader before WinMain runs.
file(READ ${RES} data HEX)
string(LENGTH "${data}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," data "${data}")
# Lines of 32 bytes keep the generated file readable.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" data "${data}")
set(body "#include \"user32/resources.h\"\n\nnamespace {\n")
string(APPEND body "alignas(4) const unsigned char compiled[] = {\n${data}0x00};\n")
string(APPEND body "const w32::ResourceRegistration registration(compiled, ${size});\n}\n")
file(WRITE ${OUT}.tmp "${body}")
file(RENAME ${OUT}.tmp ${OUT})
