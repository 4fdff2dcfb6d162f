// Program start: answer --help or --version, else load the textures, build the
// control table and run the application.
#include "app/control_table.h"
#include "app/modeler_application.h"
#include "app/modeler_usage.h"
#include "lamp/lamp_view.h"
#include "lamp/textures.h"

#include <cstdio>

int main(int argc, char** argv) {
    const ModelerCommandLine line =
        readModelerCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), MODELER_VERSION);
    if (!line.start) {
        std::fputs(line.error.c_str(), stderr);
        std::fputs(line.output.c_str(), stdout);
        return std::fflush(stdout) == 0 ? line.status : 1;
    }
    loadTextures();

    ControlSpec controlTable[LampControlCount];
    fillControlTable(controlTable);

    ModelerApplication::Instance()->Init(createLampView, controlTable, LampControlCount);
    int result = ModelerApplication::Instance()->Run();
    ModelerApplication::Destroy();
    return result;
}
