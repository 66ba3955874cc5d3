"""Checks that a screenshot (binary PPM) shows the Vesk faceplate: a large area of the
plate's warm brown metal and the lit parchment of the VU dial."""
import sys

def read_ppm(path):
    data = open(path, "rb").read()
    if not data:
        sys.exit("no screenshot")
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6", "not a binary PPM"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]

width, height, pixels = read_ppm(sys.argv[1])
brown = parchment = 0
for i in range(0, width * height * 3, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if 0x1c <= r <= 0x70 and b < g < r and r - b >= 12:
        brown += 1
    elif r > 190 and g > 165 and b > 110 and r - b > 30:
        parchment += 1
print(f"screen {width}x{height}: {brown} plate pixels, {parchment} dial pixels")
if brown < 150000 or parchment < 5000:
    print("the faceplate is not on the screen")
    sys.exit(1)
