// Program start: load the textures, build the control table, run the application.
#include "controls/control_table.h"
#include "app/modeler_application.h"
#include "app/lamp_view.h"
#include "app/modeler_windows.h"
#include "lamp/textures.h"

#include <cstdio>
#include <string>

int main(int, char**) {
    std::string error;
    if (!ModelerWindows::checkMenuTable(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    loadTextures();

    ControlSpec controlTable[LampControlCount];
    fillControlTable(controlTable);

    ModelerApplication::Instance()->Init(createLampView, controlTable, LampControlCount);
    int result = ModelerApplication::Instance()->Run();
    ModelerApplication::Destroy();
    return result;
}
