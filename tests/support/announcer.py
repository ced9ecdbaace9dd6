#!/usr/bin/env python3
"""Announces simulated Nestrel servers on UDP port 1234, as servers do.

Each server is SOURCE=HOSTNAME[:STATUS], e.g. 127.0.0.5=nas1.localhost:16.
Datagrams go to 127.0.0.1 only, from the given loopback source, once a
second until killed (or --count times).
"""
import argparse
import socket
import sys
import time


def announcement(source, hostname, status, cpu="x86_64", distribution="nestrel"):
    return (f"Hello there. I am at {source}. Time is {int(time.time())} and I am hungry."
            f"Hostname:<{hostname}>.CPU:<{cpu}>.Distribution:<{distribution}>.Status:<{status}>")


def parse(spec):
    source, _, rest = spec.partition("=")
    hostname, _, status = rest.partition(":")
    if not source.startswith("127.") or not hostname:
        raise argparse.ArgumentTypeError(f"{spec}: want 127.x.y.z=hostname[:status]")
    return source, hostname, int(status or "16")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("servers", nargs="+", type=parse)
    parser.add_argument("--port", type=int, default=1234)
    parser.add_argument("--interval", type=float, default=1.0)
    parser.add_argument("--count", type=int, default=0, help="rounds to send; 0 sends until killed")
    parser.add_argument("--ready", action="store_true", help='print "ready" once the first round is sent')
    args = parser.parse_args()

    sockets = []
    for source, hostname, status in args.servers:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((source, 0))
        sockets.append((sock, source, hostname, status))

    rounds = 0
    while args.count == 0 or rounds < args.count:
        for sock, source, hostname, status in sockets:
            sock.sendto(announcement(source, hostname, status).encode(), ("127.0.0.1", args.port))
        rounds += 1
        if args.ready and rounds == 1:
            # One write: the reader may go away as soon as it has the line.
            sys.stdout.write("ready\n")
        sys.stdout.flush()
        time.sleep(args.interval)


if __name__ == "__main__":
    main()
