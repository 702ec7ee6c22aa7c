#!/usr/bin/env python3
"""Places a stereo WAV file at the start of a track, by editing a saved (and closed) session.

    add_region.py SESSION_FILE TRACK_NAME WAV_NAME FRAMES

The host's scripting offers no import, so the file (already copied into the session's
audiofiles folder) becomes two sources, one per channel, a whole-file region in the session's
region list and a region of FRAMES frames at position 0 in the track's playlist. Positions are
written as plain sample counts, which the host reads as such. New object ids continue from the
session's id counter, which is moved past them.
"""

import sys
import xml.etree.ElementTree as ET


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2

    session_file, track_name, wav_name, frames = argv[1], argv[2], argv[3], int(argv[4])

    tree = ET.parse(session_file)
    session = tree.getroot()
    next_id = int(session.get("id-counter"))

    def new_id():
        nonlocal next_id
        next_id += 1
        return str(next_id)

    track = next((r for r in session.iter("Route") if r.get("name") == track_name), None)
    if track is None:
        print(f"no track named {track_name}", file=sys.stderr)
        return 1

    playlist_id = track.get("audio-playlist")
    playlist = next((p for p in session.iter("Playlist")
                     if p.get("id") == playlist_id or (playlist_id is None and p.get("orig-track-id") == track.get("id"))),
                    None)
    if playlist is None:
        print(f"no playlist of track {track_name}", file=sys.stderr)
        return 1

    sources = session.find("Sources")
    source_ids = []
    for channel in range(2):
        source_id = new_id()
        source_ids.append(source_id)
        ET.SubElement(sources, "Source", {
            "name": wav_name, "take-id": "", "type": "audio", "flags": "", "id": source_id,
            "channel": str(channel), "origin": "", "gain": "1",
        })

    def region(whole_file):
        attributes = {
            "name": wav_name.rsplit(".", 1)[0], "type": "audio", "id": new_id(),
            "whole-file": "1" if whole_file else "0", "muted": "0", "opaque": "1", "locked": "0",
            "automatic": "0", "import": "0", "external": "0", "hidden": "0",
            "start": "0", "length": str(frames), "position": "0", "sync-position": "0",
            "ancestral-start": "0", "ancestral-length": "0", "stretch": "1", "shift": "1",
            "layer": "0", "scale-amplitude": "1", "envelope-active": "0",
            "default-fade-in": "0", "default-fade-out": "0", "fade-in-active": "0", "fade-out-active": "0",
            "first-edit": "nothing",
        }
        for channel, source_id in enumerate(source_ids):
            attributes[f"source-{channel}"] = source_id
            attributes[f"master-source-{channel}"] = source_id
        element = ET.Element("Region", attributes)
        ET.SubElement(element, "Envelope", {"default": "yes"})
        ET.SubElement(element, "FadeIn", {"default": "yes"})
        ET.SubElement(element, "FadeOut", {"default": "yes"})
        return element

    session.find("Regions").append(region(True))
    playlist.append(region(False))

    session.set("id-counter", str(next_id + 1))
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
