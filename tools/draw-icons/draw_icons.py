#!/usr/bin/env python3
"""Writes Pocketwisp's symbol icons: single-colour (black) SVG glyphs on a 24-unit grid.

The views tint them at drawing time, so every glyph is pure black on transparency. Cut-outs
in the filled glyphs use the even-odd rule (Qt's SVG renderer has no masks).

    python3 tools/draw-icons/draw_icons.py        # writes src/resources/icons/<name>.svg

A new file also needs its line in src/resources/pocketwisp.qrc.
"""

import argparse
import math
import re
import os



def stroke(width=1.8):
    return ('fill="none" stroke="#000" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"'
            % width)


STROKE = stroke()
FILL = 'fill="#000"'
EVENODD = 'fill="#000" fill-rule="evenodd"'


def polygon(points):
    return "M" + " L".join("%.2f %.2f" % p for p in points) + " Z"


def circle_path(cx, cy, r):
    return ("M%.2f %.2f a%.2f %.2f 0 1 0 %.2f 0 a%.2f %.2f 0 1 0 %.2f 0 Z"
            % (cx - r, cy, r, r, 2 * r, r, r, -2 * r))


def rounded_rect_path(x, y, w, h, r):
    return ("M%.2f %.2f h%.2f a%.2f %.2f 0 0 1 %.2f %.2f v%.2f a%.2f %.2f 0 0 1 %.2f %.2f "
            "h%.2f a%.2f %.2f 0 0 1 %.2f %.2f v%.2f a%.2f %.2f 0 0 1 %.2f %.2f Z"
            % (x + r, y, w - 2 * r, r, r, r, r, h - 2 * r, r, r, -r, r,
               -(w - 2 * r), r, r, -r, -r, -(h - 2 * r), r, r, r, -r))


def cross(cx, cy, arm, half_width):
    """An x as one polygon: two bars at 45 degrees, walked around by angle."""
    inner = half_width * math.sqrt(2)
    pts = []
    for k in range(4):
        ang = math.pi / 4 + k * math.pi / 2
        ux, uy = math.cos(ang), math.sin(ang)
        px, py = -uy, ux
        ex, ey = cx + ux * arm, cy + uy * arm
        pts.append((ex - px * half_width, ey - py * half_width))
        pts.append((ex + px * half_width, ey + py * half_width))
        bis = ang + math.pi / 4
        pts.append((cx + math.cos(bis) * inner, cy + math.sin(bis) * inner))
    return polygon(pts)


def gear(cx, cy, teeth=8, outer=10.0, root=7.6, hole=3.2):
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        base = i * step - math.pi / 2
        for (frac, r) in ((-0.30, root), (-0.17, outer), (0.17, outer), (0.30, root)):
            ang = base + frac * step
            pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return polygon(pts) + " " + circle_path(cx, cy, hole)


def star(cx, cy, r):
    """A four-pointed sparkle with curved sides."""
    k = 0.18 * r
    return ("M{x} {t} C{a} {b} {c} {d} {r_} {y} C{c} {e} {a} {f} {x} {bt} "
            "C{g} {f} {h} {e} {l} {y} C{h} {d} {g} {b} {x} {t} Z").format(
        x="%.2f" % cx, y="%.2f" % cy, t="%.2f" % (cy - r), bt="%.2f" % (cy + r),
        r_="%.2f" % (cx + r), l="%.2f" % (cx - r),
        a="%.2f" % (cx + k), b="%.2f" % (cy - k * 2.2), c="%.2f" % (cx + k * 2.2), d="%.2f" % (cy - k),
        e="%.2f" % (cy + k), f="%.2f" % (cy + k * 2.2), g="%.2f" % (cx - k), h="%.2f" % (cx - k * 2.2))


BOX_OPEN_TOP = "M8.5 9.5 H7 a2 2 0 0 0 -2 2 V19 a2 2 0 0 0 2 2 h10 a2 2 0 0 0 2 -2 V11.5 a2 2 0 0 0 -2 -2 H15.5"

ICONS = {
    "plus": '<path d="M12 5 V19 M5 12 H19" %s stroke-width="2"/>' % STROKE,
    "paperclip": '<path d="M15.5 7 L8.3 14.2 a1.9 1.9 0 0 0 2.7 2.7 L18.4 9.5 a3.9 3.9 0 0 0 -5.5 -5.5 '
                 'L5.3 11.6 a5.9 5.9 0 0 0 8.3 8.3 L19.5 14" %s/>' % STROKE,
    "link": '<path d="M10.2 13.8 a3.6 3.6 0 0 0 5.1 0 l3.4 -3.4 a3.6 3.6 0 0 0 -5.1 -5.1 l-1.5 1.5" %s/>'
            '<path d="M13.8 10.2 a3.6 3.6 0 0 0 -5.1 0 l-3.4 3.4 a3.6 3.6 0 0 0 5.1 5.1 l1.5 -1.5" %s/>'
            % (STROKE, STROKE),
    "camera": '<path d="M3 9 a2 2 0 0 1 2 -2 h2.4 l1.6 -2.5 h6 l1.6 2.5 H19 a2 2 0 0 1 2 2 V18 a2 2 0 0 1 '
              '-2 2 H5 a2 2 0 0 1 -2 -2 Z" %s/><circle cx="12" cy="13.2" r="3.6" %s/>' % (STROKE, STROKE),
    "photo": '<rect x="3" y="4.5" width="18" height="15" rx="2.5" %s/>'
             '<path d="M3.6 17.5 L8.5 12.3 L12.5 16.3 L15 13.8 L20.4 18.8" %s/>'
             '<circle cx="15.8" cy="9" r="1.7" %s/>' % (STROKE, STROKE, FILL),
    "doc": '<path d="M14 2.9 H7 a2 2 0 0 0 -2 2 V19.1 a2 2 0 0 0 2 2 h10 a2 2 0 0 0 2 -2 V7.9 Z" %s/>'
           '<path d="M14 2.9 V7.9 H19 M8.5 12.5 h7 M8.5 16 h5" %s/>' % (STROKE, STROKE),
    "xmark.circle.fill": '<path d="%s %s" %s/>' % (circle_path(12, 12, 10), cross(12, 12, 4.6, 1.05), EVENODD),
    "exclamationmark.triangle.fill":
        '<path d="M10.3 3.4 C11.1 2 12.9 2 13.7 3.4 L21.7 17.6 C22.5 19 21.5 20.8 19.9 20.8 H4.1 '
        'C2.5 20.8 1.5 19 2.3 17.6 Z M10.9 8.3 H13.1 L12.75 14.6 H11.25 Z %s" %s/>'
        % (circle_path(12, 17.3, 1.25), EVENODD),
    "lock.fill": '<path d="M7.5 10.5 V7.5 a4.5 4.5 0 0 1 9 0 V10.5" %s stroke-width="2"/>'
                 '<path d="%s %s" %s/>'
                 % (STROKE, rounded_rect_path(4.5, 10, 15, 11.5, 2.2), circle_path(12, 15.2, 1.5), EVENODD),
    "lock.shield": '<path d="M12 2.5 L19.5 5.3 V11 c0 5 -3.2 8.7 -7.5 10.5 C7.7 19.7 4.5 16 4.5 11 V5.3 Z" %s/>'
                   '<path d="M10 11 V9.6 a2 2 0 0 1 4 0 V11" %s stroke-width="1.5"/>'
                   '<rect x="8.6" y="10.8" width="6.8" height="5.4" rx="1" %s/>' % (STROKE, STROKE, FILL),
    "gearshape": '<path d="%s" %s/>' % (gear(12, 12), EVENODD),
    "mic.fill": '<rect x="8.8" y="2.5" width="6.4" height="11.5" rx="3.2" %s/>'
                '<path d="M5.5 11 a6.5 6.5 0 0 0 13 0 M12 17.5 V21 M8.5 21 H15.5" %s/>' % (FILL, STROKE),
    "stop.fill": '<rect x="5" y="5" width="14" height="14" rx="2.5" %s/>' % FILL,
    "hourglass": '<path d="M6 3 H18 M6 21 H18 M7.5 3 V5.5 C7.5 8.5 12 10 12 12 C12 14 7.5 15.5 7.5 18.5 V21 '
                 'M16.5 3 V5.5 C16.5 8.5 12 10 12 12 C12 14 16.5 15.5 16.5 18.5 V21" %s/>'
                 '<path d="M9.3 7 H14.7 C14 8.4 12.6 9.2 12 10 C11.4 9.2 10 8.4 9.3 7 Z '
                 'M12 16 C13.5 16.6 15.2 17.8 15.3 19.5 H8.7 C8.8 17.8 10.5 16.6 12 16 Z" %s/>' % (STROKE, FILL),
    "macwindow": '<rect x="2.5" y="4" width="19" height="16" rx="2.5" %s/><path d="M2.5 8.6 H21.5" %s/>'
                 '<circle cx="5.4" cy="6.3" r="0.9" %s/><circle cx="8.1" cy="6.3" r="0.9" %s/>'
                 '<circle cx="10.8" cy="6.3" r="0.9" %s/>' % (STROKE, STROKE, FILL, FILL, FILL),
    "arrow.right.circle.fill": '<path d="%s %s" %s/>' % (
        circle_path(12, 12, 10),
        polygon([(6.3, 10.9), (12.2, 10.9), (12.2, 7.4), (17.6, 12), (12.2, 16.6), (12.2, 13.1), (6.3, 13.1)]),
        EVENODD),
    "arrow.uturn.backward": '<path d="M9 14 L4 9 L9 4 M4 9 H14.5 a5.5 5.5 0 0 1 0 11 H11" %s stroke-width="2"/>'
                            % STROKE,
    "checkmark.circle": '<circle cx="12" cy="12" r="9.5" %s/><path d="M7.6 12.4 L10.6 15.4 L16.5 9" %s '
                        'stroke-width="2"/>' % (STROKE, STROKE),
    "archivebox": '<rect x="2.5" y="3.5" width="19" height="5" rx="1.2" %s/>'
                  '<path d="M4.2 8.5 V18.5 a2 2 0 0 0 2 2 h11.6 a2 2 0 0 0 2 -2 V8.5 M9.5 12.5 H14.5" %s/>'
                  % (STROKE, STROKE),
    "trash": '<path d="M3.5 6 H20.5 M9 6 V4 a1 1 0 0 1 1 -1 h4 a1 1 0 0 1 1 1 V6 '
             'M5.6 6 L6.6 19.3 a2 2 0 0 0 2 1.8 h6.8 a2 2 0 0 0 2 -1.8 L18.4 6 M10 10 V17 M14 10 V17" %s/>'
             % STROKE,
    "magnifyingglass": '<circle cx="10.5" cy="10.5" r="6.5" %s stroke-width="2"/>'
                       '<path d="M15.4 15.4 L20.5 20.5" %s stroke-width="2.4"/>' % (STROKE, STROKE),
    "sparkles": '<path d="%s %s %s" %s/>' % (star(10, 11, 7.5), star(18.5, 18, 3.2), star(18.5, 4.8, 2.6), FILL),
    "keyboard": '<rect x="2" y="5.5" width="20" height="13" rx="2.2" %s/>'
                '%s<path d="M8 15.3 H16" %s/>' % (
                    STROKE,
                    "".join('<rect x="%.1f" y="%.1f" width="1.9" height="1.7" rx="0.4" %s/>' % (x, y, FILL)
                            for y in (8.3, 11.3) for x in (5, 8.1, 11.1, 14.1, 17.1)),
                    STROKE),
    "folder": '<path d="M2.8 6.5 a1.8 1.8 0 0 1 1.8 -1.8 h4.6 l2 2.2 h8.2 a1.8 1.8 0 0 1 1.8 1.8 V17.7 '
              'a1.8 1.8 0 0 1 -1.8 1.8 H4.6 a1.8 1.8 0 0 1 -1.8 -1.8 Z M2.8 10 H21.2" %s/>' % STROKE,
    "square.and.arrow.up": '<path d="%s" %s/><path d="M12 14.5 V2.8 M8.3 6.4 L12 2.7 L15.7 6.4" %s/>'
                           % (BOX_OPEN_TOP, STROKE, STROKE),
    "square.and.arrow.down": '<path d="%s" %s/><path d="M12 2.8 V14.5 M8.3 10.9 L12 14.6 L15.7 10.9" %s/>'
                             % (BOX_OPEN_TOP, STROKE, STROKE),
    "hand.wave": '<path d="M7.6 13.2 V6.8 a1.3 1.3 0 0 1 2.6 0 V11.4 '
                 'M10.2 11 V4.5 a1.3 1.3 0 0 1 2.6 0 V11 M12.8 11 V5.4 a1.3 1.3 0 0 1 2.6 0 V11.6 '
                 'M15.4 11.6 V8.2 a1.3 1.3 0 0 1 2.6 0 V14.6 c0 3.8 -2.8 6.8 -6.4 6.8 c-2.5 0 -4 -1.2 -5.3 -3.1 '
                 'L3.9 14.6 a1.3 1.3 0 0 1 2.1 -1.5 L7.6 15" %s stroke-width="1.6"/>'
                 '<path d="M19.2 2.8 c1.1 .8 1.8 1.9 2 3.2 M3.3 17.5 c.3 1.3 1 2.4 2.1 3.1" %s stroke-width="1.5"/>'
                 % (STROKE, STROKE),
    "backpack": '<path d="M6 10 a6 6 0 0 1 12 0 V19 a2 2 0 0 1 -2 2 H8 a2 2 0 0 1 -2 -2 Z" %s/>'
                '<path d="M9.6 4.6 V4.2 a2.4 2.4 0 0 1 4.8 0 V4.6 M8.8 14 H15.2 V18 H8.8 Z M8.8 14 V13 '
                'a1 1 0 0 1 1 -1 h4.4 a1 1 0 0 1 1 1 V14" %s/>' % (STROKE, STROKE),
    "backpack.fill": '<path d="M6 10 a6 6 0 0 1 12 0 V19 a2 2 0 0 1 -2 2 H8 a2 2 0 0 1 -2 -2 Z %s %s" %s/>'
                     '<path d="M9.6 4.8 V4.2 a2.4 2.4 0 0 1 4.8 0 V4.8" %s/>' % (
                         rounded_rect_path(8.3, 13, 7.4, 5.8, 1.2), rounded_rect_path(9.7, 14.4, 4.6, 3, 0.4),
                         EVENODD, STROKE),
}

BUBBLE = ("M4 4.5 H20 a2 2 0 0 1 2 2 V15.5 a2 2 0 0 1 -2 2 H11.5 L7 21 V17.5 H4 a2 2 0 0 1 -2 -2 V6.5 "
          "a2 2 0 0 1 2 -2 Z")
SHIELD = "M12 2.5 L19.5 5.3 V11 c0 5 -3.2 8.7 -7.5 10.5 C7.7 19.7 4.5 16 4.5 11 V5.3 Z"
DOC = "M14 2.9 H7 a2 2 0 0 0 -2 2 V19.1 a2 2 0 0 0 2 2 h10 a2 2 0 0 0 2 -2 V7.9 Z"

ICONS.update({
    "checkmark": '<path d="M5 12.5 L10 17.5 L19 7" %s/>' % stroke(2.2),
    "play.fill": '<path d="M7 4.9 V19.1 a1.1 1.1 0 0 0 1.7 .9 L19.6 12.9 a1.1 1.1 0 0 0 0 -1.8 L8.7 4 '
                 'A1.1 1.1 0 0 0 7 4.9 Z" %s/>' % FILL,
    "ellipsis.circle": '<circle cx="12" cy="12" r="9.5" %s/><path d="%s %s %s" %s/>' % (
        STROKE, circle_path(7.8, 12, 1.3), circle_path(12, 12, 1.3), circle_path(16.2, 12, 1.3), FILL),
    "circle.dotted": '<path d="%s" %s/>' % (
        " ".join(circle_path(12 + 9 * math.cos(k * math.pi / 6), 12 + 9 * math.sin(k * math.pi / 6), 1.15)
                 for k in range(12)), FILL),
    "text.bubble": '<path d="%s" %s/><path d="M6.5 9 H17.5 M6.5 13 H13.5" %s/>' % (BUBBLE, STROKE, STROKE),
    "text.bubble.fill": '<path d="%s %s %s" %s/>' % (
        BUBBLE, rounded_rect_path(6, 8.1, 12, 1.8, 0.9), rounded_rect_path(6, 12.1, 8, 1.8, 0.9), EVENODD),
    "rectangle.on.rectangle": '<path d="M7.5 4.5 H18.5 a2 2 0 0 1 2 2 V15.5" %s/>'
                              '<rect x="3.5" y="8" width="13" height="11.5" rx="2" %s/>' % (STROKE, STROKE),
    "lock.doc": '<path d="%s" %s/><path d="M14 2.9 V7.9 H19" %s/>'
                '<path d="M10.2 13.4 V12.2 a1.8 1.8 0 0 1 3.6 0 V13.4" %s/>'
                '<rect x="8.8" y="13.2" width="6.4" height="5" rx="1" %s/>'
                % (DOC, STROKE, STROKE, stroke(1.4), FILL),
    "lock.shield.fill": '<path d="%s %s M9.4 11 V9.6 a2.6 2.6 0 0 1 5.2 0 V11 H13.5 V9.6 a1.5 1.5 0 0 0 -3 0 V11 Z" '
                        '%s/>' % (SHIELD, rounded_rect_path(8.5, 11, 7, 5.4, 1), EVENODD),
})


def tidy(svg_body):
    """Lets an element name its own stroke width after the shared stroke attributes."""
    def one_width(match):
        tag = match.group(0)
        widths = re.findall(r' stroke-width="[^"]*"', tag)
        if len(widths) > 1:
            for w in widths[:-1]:
                tag = tag.replace(w, "", 1)
        return tag
    return re.sub(r"<[^>]+>", one_width, svg_body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "src", "resources", "icons"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, body in sorted(ICONS.items()):
        with open(os.path.join(args.out, name + ".svg"), "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">'
                    + tidy(body) + "</svg>\n")


if __name__ == "__main__":
    main()
