# Writes a C++ source that defines rotanova::editorPageUrl() as the data URL of one
# HTML file. Run as: cmake -DPAGE=<html> -DOUTPUT=<cpp> -P EmbedPage.cmake
find_program(BASE64_PROGRAM base64 REQUIRED)
execute_process(COMMAND "${BASE64_PROGRAM}" -w0 "${PAGE}"
  OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not encode ${PAGE}")
endif()
string(STRIP "${encoded}" encoded)
# Short literal pieces keep every compiler within its limit for one string literal.
string(REGEX REPLACE "(................................................................................................................................................................................................................................................................)" "\\1\"\n    \"" encoded "${encoded}")
file(WRITE "${OUTPUT}.new" "// Generated from the editor page by EmbedPage.cmake; do not edit.
#include \"EditorPage.hpp\"

namespace rotanova {

const std::string& editorPageUrl()
{
    static const std::string url = \"data:text/html;charset=utf-8;base64,\"
    \"${encoded}\";
    return url;
}

} // namespace rotanova
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
