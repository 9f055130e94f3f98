#!/usr/bin/env bash
# Makes the demo studio's media: make_demo_media.sh STUDIOSIM FFMPEG FOLDER
# Asks STUDIOSIM --demo-media-list for the media (path TAB seconds TAB hertz TAB sound, one a line)
# and writes each as a small mono MP3 of tones into FOLDER with FFMPEG, from generated sound only.
# A file whose line has not changed since the last run is kept; files no longer listed are removed.
set -euo pipefail
studiosim=$1
ffmpeg=$2
folder=$3
mkdir -p "$folder"
list="$folder/media.list"
"$studiosim" --demo-media-list > "$list.new"

# The lavfi graph of one medium: seconds, hertz, sound.
graph_of() {
    local seconds=$1 hertz=$2 sound=$3 tone
    case "$sound" in
        # a chord whose level swells every two seconds, so that the waveform has a shape
        music) tone="sine=f=$hertz:d=$seconds[a];sine=f=$((hertz * 5 / 4)):d=$seconds[b];sine=f=$((hertz * 3 / 2)):d=$seconds[c];[a][b][c]amix=inputs=3,tremolo=f=0.5:d=0.5" ;;
        # a warbling tone in syllables
        voice) tone="sine=f=$hertz:d=$seconds,vibrato=f=5:d=0.3,tremolo=f=3:d=0.8" ;;
        *) tone="sine=f=$hertz:d=$seconds" ;;
    esac
    local fade_out
    fade_out=$(awk -v s="$seconds" 'BEGIN { printf "%.3f", (s > 0.6 ? s - 0.3 : 0) }')
    printf '%s' "$tone,afade=t=in:d=0.05,afade=t=out:st=$fade_out:d=0.3,volume=0.6[out0]"
}

# Makes the media of the lines on stdin with one ffmpeg: one generated input and one output each.
make_batch() {
    local ffmpeg=$1 folder=$2 args=() outputs=() n=0 path seconds hertz sound
    while IFS=$'\t' read -r path seconds hertz sound; do
        [ -n "$path" ] || continue
        mkdir -p "$(dirname "$folder/$path")"
        args+=(-f lavfi -i "$(graph_of "$seconds" "$hertz" "$sound")")
        outputs+=(-map "$n:a" -ac 1 -ar 44100 -c:a libmp3lame -b:a 64k "$folder/$path.part.mp3")
        n=$((n + 1))
    done
    [ "$n" -gt 0 ] || return 0
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y "${args[@]}" "${outputs[@]}"
}

# The lines that are new or changed since the last run.
touch "$list"
todo=$(grep -vxF -f "$list" "$list.new" || true)
# Files no longer listed go.
gone=$(cut -f1 "$list" | grep -vxF -f <(cut -f1 "$list.new") || true)
while IFS= read -r name; do
    if [ -n "$name" ]; then rm -f "$folder/$name"; fi
done <<< "$gone"
if [ -n "$todo" ]; then
    # Four batches side by side; a failed file fails the build: the list is only taken once every
    # file is made.
    pids=()
    for part in 0 1 2 3; do
        printf '%s\n' "$todo" | awk -v p="$part" 'NR % 4 == p' | make_batch "$ffmpeg" "$folder" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
    while IFS=$'\t' read -r path _; do
        [ -n "$path" ] && mv "$folder/$path.part.mp3" "$folder/$path"
    done <<< "$todo"
fi
mv "$list.new" "$list"
