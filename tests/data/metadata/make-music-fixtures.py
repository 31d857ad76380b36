#!/usr/bin/env python3
"""Writes the small music files of this folder byte by byte.

Each file holds only what a tag reader needs: the stream headers of its format and one
tag, no audio. Run it from anywhere; it writes next to itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def vorbis_comment(fields):
    """The body of a Vorbis comment: vendor, count, then KEY=value texts (bytes)."""
    vendor = b"fixture"
    body = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(fields))
    for field in fields:
        body += struct.pack("<I", len(field)) + field
    return body


def flac(fields):
    # STREAMINFO: block sizes 4096, frame sizes unknown, 44.1 kHz, 2 channels, 16 bits,
    # no samples, no MD5.
    info = struct.pack(">HH", 4096, 4096) + b"\0" * 6
    packed = (44100 << 44) | (1 << 41) | (15 << 36)
    info += packed.to_bytes(8, "big") + b"\0" * 16
    comment = vorbis_comment(fields)
    return (b"fLaC" + bytes([0]) + len(info).to_bytes(3, "big") + info
            + bytes([0x80 | 4]) + len(comment).to_bytes(3, "big") + comment)


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def ogg_page(packets, sequence, flags, granule=0):
    lacing = b""
    for packet in packets:
        lacing += b"\xff" * (len(packet) // 255) + bytes([len(packet) % 255])
    header = (b"OggS" + bytes([0, flags]) + struct.pack("<qIII", granule, 0x51564F47, sequence, 0)
              + bytes([len(lacing)]) + lacing)
    page = header + b"".join(packets)
    return page[:22] + struct.pack("<I", ogg_crc(page)) + page[26:]


def ogg_vorbis(fields):
    ident = (b"\x01vorbis" + struct.pack("<IBIiii", 0, 2, 44100, 0, 128000, 0)
             + bytes([0xB8, 1]))
    comment = b"\x03vorbis" + vorbis_comment(fields) + b"\x01"
    setup = b"\x05vorbis"
    # The headers end their pages; one last page (empty audio packet) ends the stream.
    return (ogg_page([ident], 0, 0x02) + ogg_page([comment, setup], 1, 0)
            + ogg_page([b"\0"], 2, 0x04, granule=0))


def mp3_frames():
    # MPEG-1 layer III frames, 128 kbit/s at 44.1 kHz, silent.
    frame = b"\xff\xfb\x90\x00" + b"\0" * 413
    return frame * 2


def ape_tag(items):
    body = b""
    for key, value in items:
        body += struct.pack("<II", len(value), 0) + key + b"\0" + value

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + b"\0" * 8

    return block(0xA0000000) + body + block(0x80000000)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


ALBUM = [b"TITLE=Intro", b"ARTIST=Ensemble", b"ALBUM=Suite", b"GENRE=Classical",
         b"DATE=2019-05-01", b"TRACKNUMBER=07", b"DISCNUMBER=2"]

write("vorbis-comment.flac", flac(ALBUM))
write("vorbis-comment.ogg", ogg_vorbis(ALBUM))
write("track-of-total.flac", flac([b"TITLE=Coda", b"TRACKNUMBER=3/12", b"DISCNUMBER=1/2"]))
write("ape-tag.mp3", mp3_frames() + ape_tag([
    (b"Title", b"Intro"), (b"Artist", b"Ensemble"), (b"Album", b"Suite"), (b"Genre", b"Classical"),
    (b"Year", b"2019"), (b"Track", b"7/12"), (b"Disc", b"2/3")]))
