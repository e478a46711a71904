# Writes OUT: a C++ table of every DIR/*.svg, name (file stem) -> text.
# The text goes in as bytes, so no character of a picture needs escaping.
file(GLOB files ${DIR}/*.svg)
list(SORT files)
set(body "")
set(table "")
set(i 0)
foreach(f ${files})
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR bytes "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "static const unsigned char svg${i}[] = {${hex}0};\n")
  string(APPEND table "  {\"${name}\", {reinterpret_cast<const char*>(svg${i}), ${bytes}}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from assets/svg at build time. Do not edit.\n"
  "#include \"assets/embedded_svg.h\"\n\nnamespace saltlab {\n\n${body}\n"
  "static const EmbeddedSvg table[] = {\n${table}  {{}, {}}};\n\n"
  "std::span<const EmbeddedSvg> embeddedSvgs() { return {table, ${i}}; }\n\n}  // namespace saltlab\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
