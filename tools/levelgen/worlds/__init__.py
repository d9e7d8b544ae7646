"""The designed worlds, one module each (world1.py ...), read by tools/levelgen/make_rooms.py."""
