#!/bin/sh
# Gives the Wine prefix $WINEPREFIX the TrueType fonts of Debian's fonts-wine (Marlett for the
# caption buttons, Tahoma, MS Sans Serif ...) as links in its Fonts folder. Debian 12's Wine does
# not load them from /usr/share/wine/fonts by itself (its bitmap fonts it does): the caption
# buttons then show the letters "0 1 r" in a stand-in font instead of their symbols.
set -e
fonts=/usr/share/wine/fonts
target=$WINEPREFIX/drive_c/windows/Fonts
[ -d "$fonts" ] && [ -d "$target" ] || exit 0
for font in "$fonts"/*.ttf; do
  # A font the prefix has already (a real one, or the link of an earlier run) stays.
  name=$(basename "$font")
  [ -e "$font" ] && [ ! -e "$target/$name" ] && ln -s "$font" "$target/$name"
done
exit 0
