#!/usr/bin/env bash
# Plays the demo data set on a virtual display and keeps screenshots of the
# start-up logo, the link page, the title (hovered and with the extra menu),
# the name dialog, the opening, the story's text window (its pages, a hovered
# button, the choice), the system popup menu on a page with what its items
# open (the settings overlay, the hidden text window, the save screen), the
# battle after the story (the stage banner, the actors' scene, the
# objectives, the battle's start, the player phase with a range shown, the
# boss's spell), and after a restart the load screen with the story's
# automatic save and the story loaded from it, the way back to the title
# through the popup, the music room and the scene replay with its own popup,
# in build/demo-screenshots (or the folder given as $1).
#
#   bash scripts/demo-screenshots.sh [OUTPUT_FOLDER]
#
# PALISAN_SKIP_INSTALL=1 skips the package installation; PALISAN_BUILD_DIR
# builds elsewhere than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/demo-screenshots}

if [ "${PALISAN_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/install-deps.sh
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
    xvfb xauth xdotool imagemagick
fi

build=${PALISAN_BUILD_DIR:-build}
scripts/build.sh "$build" -DPALISAN_BENCH=OFF -DPALISAN_TESTS=ON
demo=${PALISAN_DEMO_DIR:-$build/demo}
mkdir -p "$demo" "$out"
"$build/palisan-demo" "$demo"
cp "$build/palisan" "$demo/palisan"
# The chapters' saves, from the play-through on the headless backend.
saves=$(mktemp -d)
PALISAN_KEEP_DEMO_SAVES="$saves" "$build/tests/screens_tests" \
  --gtest_filter='DemoPlaythroughTest.*' --gtest_brief=1 >/dev/null

# A display of our own; the highest free number below 100.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] && [ "$display" -gt 10 ]; do display=$((display - 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=""
cleanup() {
  # The game first (SIGTERM closes its window in order), then the display.
  if [ -n "$game" ]; then
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
  fi
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$saves"
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# No sound device is needed for pictures.
start_game() {
  SDL_AUDIODRIVER=dummy "$demo/palisan" &
  game=$!
  window=$(xdotool search --sync --name '^Palisan$' | head -n 1)
}
start_game

# A click as a hand makes it: the game samples the buttons once a frame.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

# A key held as long as a hand holds it: the game reads the keyboard's state
# once a frame, and a press released within one frame goes unseen.
key() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

shot() {
  import -window "$window" "$out/$1.png"
  echo "kept $out/$1.png"
}

# The logo fades in over 1.2 s and holds 2 s after the sound effects load;
# the link page then cross-fades in over 1.2 s.
sleep 2
shot 1-logo
sleep 4
xdotool mousemove --window "$window" 438 411
sleep 0.5
shot 2-link-page
# On to the title: a 1.2 s fade out, a 0.6 s fade in.
click 438 356
sleep 3
shot 3-title
xdotool mousemove --window "$window" 320 295
sleep 0.5
shot 4-title-hovered
click 320 375
sleep 1.5
shot 5-extra-menu
# Back to the title, a new game: the name dialog, then the first story page.
click 487 385
sleep 1.5
click 320 295
sleep 1
for _ in $(seq 8); do xdotool key BackSpace; done
xdotool type --delay 60 'ゆうしゃ'
sleep 0.5
shot 6-name-dialog
xdotool key Return
# The title fades out, the opening fades in and shows two pictures before
# its first narration; a click skips it to the town.
sleep 10.5
shot 7-opening
click 320 200
sleep 5
shot 7-story
# The text window's buttons light under the mouse on a waiting page.
xdotool mousemove --window "$window" 56 473
sleep 0.5
shot 8-story-button-hovered
# The next page (a click on a waiting page), shown whole by a second click.
click 320 200
sleep 0.5
click 320 200
sleep 1
shot 9-story-second-page
# The choice, the first row under the mouse.
click 320 200
sleep 1
xdotool mousemove --window "$window" 150 350
sleep 0.5
shot 10-choice
# The second row and its page (each click completes a page being revealed
# or passes a waiting one), then the last page, without a name plate.
click 150 390
sleep 1
click 320 200
sleep 0.5
click 320 200
sleep 1
click 320 200
sleep 1
shot 11-last-page

# The system popup menu over the page: a right click opens it at the
# window's corner. Its rows lie 19 pixels apart, separators 9.
rclick() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousedown 3
  sleep 0.15
  xdotool mouseup 3
}
menu_row() {  # the y of the popup's item: cancel 0, save 1, load 2, settings 3, hide 4, switch 5, fade 6, title 7
  case "$1" in
    0) echo 20 ;; 1) echo 48 ;; 2) echo 67 ;; 3) echo 95 ;; 4) echo 114 ;; 5) echo 133 ;; 6) echo 161 ;; 7) echo 189 ;;
  esac
}
choose() {
  rclick 320 200
  sleep 0.5
  click 60 "$(menu_row "$1")"
  sleep 0.8
}
rclick 320 200
sleep 0.5
xdotool mousemove --window "$window" 60 "$(menu_row 3)"
sleep 0.3
shot 12-popup-menu
key Escape
sleep 0.5
choose 3
shot 13-settings-overlay
rclick 100 100
sleep 0.5
choose 4
shot 14-message-hidden
click 320 200
sleep 0.5
choose 1
shot 15-save-from-popup
rclick 320 240
sleep 0.8

# The story leads to its battle: a fade, then the stage banner opens from
# the centre and holds with its blinking pin.
click 320 200
sleep 4.5
shot 12-stage-banner
# The actors walk in and the first page of their scene waits.
click 320 200
sleep 6
shot 13-stage-scene
# Through the scene's pages (each click completes a page or passes it; the
# camera glides between them) to the objectives.
for _ in $(seq 3); do
  click 320 200
  sleep 0.5
  click 320 200
  sleep 3
done
sleep 1.5
shot 14-objectives
# The battle starts behind the phase banner.
click 320 200
sleep 3
shot 15-battle
# The player's phase: the hero chosen, its range laid on the map.
click 320 200
sleep 2
click 216 151
sleep 1
shot 16-player-range
# The turn ends (F10); after the enemy banner the boss opens its phase with
# its spell.
xdotool key Escape
sleep 0.5
xdotool key F10
sleep 2
click 320 200
sleep 0.6
shot 17-spell-name
sleep 0.9
shot 18-spell-effect

# The story saved itself after its first scene. The game ends (closing its
# window saves nothing) and starts again; the title's load entry offers the
# automatic-save row.
kill "$game"
wait "$game" 2>/dev/null || true
game=""
start_game
sleep 6
click 438 356
sleep 3
click 320 335
sleep 1
shot 18-load-screen
click 320 383
sleep 0.5
xdotool mousemove --window "$window" 305 255
sleep 0.5
shot 19-load-confirm
click 305 255
sleep 5
shot 20-loaded-story

# Through the popup back to the title, on to the extras: the music room
# (the story's end added its last track), a track playing, then the scene
# replay with the story's tile open; the replay's popup leads back to it.
# The popup opens on a page that waits, once its text is complete.
sleep 4
choose 7
sleep 3
click 320 375
sleep 1.5
click 172 325
sleep 3
shot 21-music-room
click 300 67
sleep 1
shot 22-music-room-playing
click 88 460
sleep 3
shot 23-scene-replay
click 272 70
sleep 9
rclick 320 200
sleep 0.5
shot 24-replay-popup
click 60 "$(menu_row 7)"
sleep 4
shot 25-back-to-replay

# ------------------------------------------------------------ the chapters
# The game ends and starts again on the play-through's saves: slot 1 the
# town's first page, 2 the second battle with the hero worn down, 3 the
# festival night's first page, 4 the morning's first page. The load screen lists
# slots 1 to 5 in its rows.
restart_on_saves() {
  kill "$game"
  wait "$game" 2>/dev/null || true
  game=""
  mkdir -p "$demo/SaveData"
  cp "$saves"/Palisan00[1-5].bin "$demo/SaveData/"
  start_game
  sleep 6
  click 438 356
  sleep 3
}
load_row() {  # the load screen from the title or the popup, row 1 to 5
  click 320 $((140 + 39 * ($1 - 1)))
  sleep 0.5
  click 305 255
  sleep 5
}
page() {  # a click completes a page being revealed, a second passes it
  click 320 200
  sleep 0.5
  click 320 200
  sleep 1
}

restart_on_saves
click 320 335
sleep 1
load_row 2
shot 26-town-story
page
page
sleep 1
# The quest selection: the first quest's card grows under the mouse.
xdotool mousemove --window "$window" 480 92
sleep 1
shot 27-quest-select
click 480 92
sleep 1
page
page
sleep 2
# The town menu, the equipment shop's button under the mouse.
xdotool mousemove --window "$window" 101 386
sleep 0.5
shot 28-town-menu
# Each shop greets (a click completes the page, the next leaves it), then
# opens; its exit to the town leads back.
click 101 386
sleep 3
shot 29-equipment-shop-greeting
page
sleep 3
shot 30-equipment-shop
click 214 333
sleep 3
click 101 430
sleep 3
page
sleep 3
shot 31-magic-shop
click 214 333
sleep 3
click 221 386
sleep 3
shot 32-town-hub
rclick 320 240
sleep 3
# Set out: the second battle's stage banner, its scene, its objectives.
click 221 430
sleep 2
page
sleep 4
shot 33-second-battle-banner
click 320 200
sleep 6
shot 34-second-battle-scene
for _ in $(seq 3); do
  page
  sleep 2
done
sleep 1.5
shot 35-second-battle-objectives
click 320 200
sleep 3
click 5 5
sleep 2
shot 36-second-battle
# A player who only ends the turn loses the hero: from the save made when
# the enemies had worn him down, a few turns more bring the game-over menu;
# its retry (under the mouse) starts the stage again.
restart_on_saves
click 320 335
sleep 1
load_row 3
for _ in $(seq 24); do
  click 5 5
  sleep 1
  xdotool key F10
  sleep 4
done
xdotool mousemove --window "$window" 188 152
sleep 0.5
shot 37-game-over
click 188 152
sleep 6
shot 38-retry

# The festival night from its save: its page,
# the night walk with the market under the mouse, the market's scene.
restart_on_saves
click 320 335
sleep 1
load_row 4
shot 39-festival-night
page
page
sleep 2.5
xdotool mousemove --window "$window" 543 247
sleep 0.5
shot 40-night-walk
click 543 247
sleep 4
shot 41-night-walk-scene
page
page
page
sleep 4
shot 42-second-night

# The morning: the paid choice's three trainings, the second one chosen and
# asked for, then the ending, the credits, the start-over save. The pages
# before the choice are passed with clicks below its panels.
restart_on_saves
click 320 335
sleep 1
load_row 5
for _ in $(seq 4); do
  click 320 450
  sleep 1.5
done
xdotool mousemove --window "$window" 320 200
sleep 0.5
shot 43-paid-choice
click 320 200
sleep 1
xdotool mousemove --window "$window" 184 180
sleep 0.5
shot 44-paid-choice-confirm
click 184 180
sleep 1
page
page
sleep 4
shot 45-ending
page
page
page
# The credits take a click once their first picture shows.
sleep 14
shot 46-credits
click 320 200
sleep 4
shot 47-start-over-save
rclick 320 240
sleep 4

# The title again; the ending has opened the music room's last track and
# the ending's replay tile.
click 320 375
sleep 1.5
click 172 325
sleep 3
shot 48-music-room-after-the-ending
click 88 460
sleep 3
shot 49-scene-replay-after-the-ending
