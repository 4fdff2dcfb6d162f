// The lamp model's control table: one ControlSpec per lamp control, in the
// order of the control indices.
#pragma once

#include "controls/control_spec.h"
#include "lamp/lamp_controls.h"

// Gives each of the LampControlCount default-constructed records its entry of the table.
void fillControlTable(ControlSpec* table);
