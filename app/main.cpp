// Program start: load the textures, build the control table, run the application.
#include "app/control_table.h"
#include "app/modeler_application.h"
#include "lamp/lamp_view.h"
#include "lamp/textures.h"

int main(int, char**) {
    loadTextures();

    ControlSpec controlTable[LampControlCount];
    fillControlTable(controlTable);

    ModelerApplication::Instance()->Init(createLampView, controlTable, LampControlCount);
    int result = ModelerApplication::Instance()->Run();
    ModelerApplication::Destroy();
    return result;
}
