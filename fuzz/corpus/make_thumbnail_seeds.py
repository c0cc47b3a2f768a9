#!/usr/bin/env python3
"""Seeds of the thumbnail target: seeds of the kind targets with two bytes in
front, the row of the picture-kind table (0 wmf, 1 emf, 2 ico, 3 bmp, 4 jpeg)
and the thumbnail's side less one. Run from fuzz/corpus."""
import os

SEEDS = [
    (0, 127, "wmf/rich.wmf"), (1, 63, "emf/rich.emf"), (1, 255, "emf/zero_frame.emf"),
    (1, 127, "emf/placeable_named.emf"), (2, 127, "icon/three_sizes.ico"), (2, 15, "icon/size_256.ico"),
    (2, 127, "icon/png_and_bitmap.ico"), (2, 127, "icon/xor_mask.ico"), (2, 127, "icon/type_0.ico"),
    (3, 1, "bitmap/bits24.bmp"), (3, 127, "bitmap/mono_lines.bmp"), (3, 0, "bitmap/rle4.bmp"),
    (4, 7, "jpeg/baseline.jpg"), (4, 127, "jpeg/arithmetic.jpg"),
]

os.makedirs("thumbnail", exist_ok=True)
for row, side, name in SEEDS:
    with open(name, "rb") as source:
        data = source.read()
    target = os.path.join("thumbnail", f"{os.path.basename(name)}.{side + 1}")
    with open(target, "wb") as out:
        out.write(bytes([row, side]) + data)
