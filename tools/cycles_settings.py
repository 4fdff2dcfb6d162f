# The Cycles settings of every Blender render of the lamp's glTF scene: the CPU,
# fixed samples, seed and threads and no denoising, so that the same file gives
# the same picture.
def use_fixed_cycles(scene, width, height):
    scene.render.engine = 'CYCLES'
    scene.cycles.device = 'CPU'
    scene.cycles.samples = 64
    scene.cycles.seed = 0
    scene.cycles.use_denoising = False
    scene.render.threads_mode = 'FIXED'
    scene.render.threads = 4
    scene.render.resolution_x, scene.render.resolution_y = int(width), int(height)
    scene.render.resolution_percentage = 100
