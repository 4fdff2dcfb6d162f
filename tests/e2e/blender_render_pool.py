# Opens a .blend file as a user saved it and renders one frame of it with
# Cycles through the scene's camera, twice: as it is, and with the spot light
# off. Nothing else in the scene is changed, so the pictures show what the file
# shows. Fixed samples and seed; 24-bit BMP pictures PREFIX-lit.bmp and
# PREFIX-spot-off.bmp.
#   blender -b --factory-startup --python-exit-code 3 --python THIS -- BLEND FRAME PREFIX WIDTH HEIGHT
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from cycles_settings import use_fixed_cycles  # noqa: E402

import bpy

blend, frame, prefix, width, height = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.open_mainfile(filepath=blend)
scene = bpy.context.scene
assert scene.camera, f"{blend}: the scene has no camera"
scene.frame_set(int(frame))
use_fixed_cycles(scene, width, height)
scene.render.image_settings.file_format = 'BMP'
scene.render.image_settings.color_mode = 'RGB'
spots = [o for o in scene.objects if o.type == 'LIGHT' and o.data.type == 'SPOT']
assert len(spots) == 1, f"{blend}: {len(spots)} spot lights"
for name, energy in (("lit", spots[0].data.energy), ("spot-off", 0)):
    spots[0].data.energy = energy
    scene.render.filepath = f"{prefix}-{name}.bmp"
    bpy.ops.render.render(write_still=True)
print(f"rendered {blend} at frame {frame}")
