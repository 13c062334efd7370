// The page the editor under test opens: any data URL will do, the web view is a double.
#include "EditorPage.hpp"

namespace rotanova {

const std::string& editorPageUrl()
{
    static const std::string url = "data:text/html;charset=utf-8;base64,PHA+dGVzdDwvcD4=";
    return url;
}

} // namespace rotanova
