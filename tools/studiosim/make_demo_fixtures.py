#!/usr/bin/env python3
"""Writes the studio simulator's demo fixtures into demo/ beside it: the studio's song archive
VornaSongs.dat, two playlists of its songs, Playlist/edit_list.vornap and Playlist/player_list.vornap,
a minilist, Playlist/Station break.mpl, and a template of the playlist generator,
Playlist/Generator/0609-SuMoTuWeThFrSa------_Morning template.vornap (every day, 06 to 09).

The songs are short (15 to 22 s) so that the media the build makes for them stay small: studiosim
--demo-media-list names a medium for every song, list element, random file, liner and spot of the
demo, with its length, and the build makes each one with ffmpeg (make_demo_media.sh).

studiosim --demo sends these files in its configuration package (unpacked into the program's
Download folder) and serves them on request; it announces edit_list.vornap after the login. Its remote search and remote folders see the songs, the media the
lists name and the minilist as files of the studio computer.

VornaSongs.dat: f32 version 8.81 and the rest of a 472-byte header, the empty record 0, then one
1036-byte song record per song. A playlist: f32 version 8.81, the line "title","subtitle" CR LF, the
options CR LF, the total length in seconds CR LF, then one 972-byte element record per element.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo")
SONG_SIZE = 1036
ELEMENT_SIZE = 972
DAY = 46377.0  # 21 December 2026
SONG_FOLDER = "C:\\VornaStudio\\Songs\\"

# artist, title, album, genre, length, intro, outro
SONGS = [
    ("The Lighthouse Band", "Northern Coast", "Harbour Lights", "POP", 18.0, 3.0, 15.0),
    ("Mira Solen", "Blue Hour", "Evenings", "JAZZ", 22.0, 2.5, 19.0),
    ("Open Road", "Miles Away (Radio Edit)", "Highway", "ROCK", 16.0, 4.0, 13.5),
    ("Clara Vey", "Paper Planes", "Small Things", "POP", 15.0, 2.0, 12.5),
    ("Kestrel", "Morning Train", "Departures", "INDIE", 20.0, 3.0, 17.0),
]
JINGLES = "C:\\VornaStudio\\Jingles\\"


def put_text(b, offset, width, value):
    raw = value.encode("cp1252")[:width]
    b[offset:offset + width] = raw + bytes(width - len(raw))


def file_name(artist, title):
    return "%s - %s.mp3" % (artist, title)


def song_record(index, artist, title, album, genre, length, intro, outro):
    b = bytearray(SONG_SIZE)
    put_text(b, 0, 60, artist)
    put_text(b, 60, 60, title)
    put_text(b, 120, 130, file_name(artist, title))
    put_text(b, 310, 60, album)
    put_text(b, 580, 10, genre)
    struct.pack_into("<i", b, 704, index)
    struct.pack_into("<h", b, 872, 2024)
    # validity rule "always": hour mask, day flags, month mask
    struct.pack_into("<iHH", b, 880, 0x7FFFFFFF, 127, 4095)
    # cue points: Start, Intro, RefIn, RefOut, Outro, End, fade-out, original length
    struct.pack_into("<8f", b, 912, 0.0, intro, 0.0, 0.0, outro, length, 0.0, length)
    return bytes(b)


def song_archive():
    header = bytearray(472)
    struct.pack_into("<f", header, 0, 8.81)
    body = bytes(header) + bytes(SONG_SIZE)
    for i, s in enumerate(SONGS, start=1):
        body += song_record(i, *s)
    return body


def element(kind, path="", second="", title="", start=DAY, duration=0.0, song=0, cues=None, sub_type=0,
            code=""):
    b = bytearray(ELEMENT_SIZE)
    struct.pack_into("<B", b, 0, kind)
    struct.pack_into("<d", b, 4, start)
    put_text(b, 12, 128, path)
    put_text(b, 140, 128, second)
    struct.pack_into("<f", b, 336, duration)
    struct.pack_into("<f", b, 348, 1.0)  # volume
    struct.pack_into("<B", b, 364, 5)    # stop at End
    struct.pack_into("<iHH", b, 440, 0x7FFFFFFF, 127, 4095)
    struct.pack_into("<8f", b, 456, *(cues or (0.0,) * 8))
    struct.pack_into("<B", b, 488, sub_type)
    put_text(b, 490, 20, code)
    struct.pack_into("<i", b, 660, song)
    struct.pack_into("<i", b, 664, -1)
    put_text(b, 676, 128, title)
    return bytes(b)


def song_element(n, start):
    artist, title, _, _, length, intro, outro = SONGS[n - 1]
    return element(3, file_name(artist, title), SONG_FOLDER, start=start, duration=length, song=n,
                   cues=(0.0, intro, 0.0, 0.0, outro, length, 0.0, length))


def media_element(name, seconds, start=DAY):
    return element(4, name, JINGLES, duration=seconds, start=start,
                   cues=(0.0, 0.0, 0.0, 0.0, 0.0, seconds, 0.0, seconds))


def playlist(title, subtitle, elements):
    total = sum(struct.unpack_from("<f", e, 336)[0] for e in elements)
    body = bytearray(struct.pack("<f", 8.81))
    body += ('"%s","%s"\r\n' % (title, subtitle)).encode("cp1252")
    body += b"1\r\n"
    body += ("%d\r\n" % round(total)).encode("ascii")
    for e in elements:
        body += e
    return bytes(body)


def write(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


hour = 1 / 24
minute = hour / 60
edit = [
    song_element(1, DAY + 7 * hour),
    media_element("Station id.mp3", 6.0, start=DAY + 7 * hour + 4 * minute),
    song_element(2, DAY + 7 * hour + 4 * minute),
    element(5, "Time announcement", sub_type=16, start=DAY + 7 * hour + 8 * minute),
    song_element(3, DAY + 7 * hour + 8 * minute),
    element(9, "http://stream.example.org/news", start=DAY + 7 * hour + 12 * minute, duration=300.0),
    song_element(4, DAY + 7 * hour + 17 * minute),
]
player = [
    song_element(5, DAY + 6 * hour),
    media_element("Station id.mp3", 6.0, start=DAY + 6 * hour + 4 * minute),
    song_element(2, DAY + 6 * hour + 4 * minute),
]
# The generator's template: random-song requests of a genre, a jingle and a random file of the
# studio's catalogue (category SWEEP).
template = [
    element(1, code="POP", start=DAY + 6 * hour),
    media_element("Station id.mp3", 6.0, start=DAY + 6 * hour),
    element(1, code="ROCK", start=DAY + 6 * hour),
    element(6, code="SWEEP", start=DAY + 6 * hour),
    element(1, code="JAZZ", start=DAY + 6 * hour),
    element(1, code="POP", start=DAY + 6 * hour),
]

write("VornaSongs.dat", song_archive())
write(os.path.join("Playlist", "edit_list.vornap"), playlist("Morning drive", "Demo", edit))
write(os.path.join("Playlist", "player_list.vornap"), playlist("On air", "", player))
station_break = [
    media_element("Station id.mp3", 6.0),
    media_element("Station sweeper.mp3", 4.0),
]
write(os.path.join("Playlist", "Station break.mpl"), playlist("Station break", "", station_break))
write(os.path.join("Playlist", "Generator", "0609-SuMoTuWeThFrSa------_Morning template.vornap"),
      playlist("Morning template", "Demo", template))
