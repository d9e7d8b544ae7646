#!/usr/bin/env bash
# The NAT test bed: real copies of the game and the master server in network namespaces joined by
# virtual cables. A game server and a client each sit behind a router of their own; the master server
# and the routers' outer sides share the "internet" between them; no packet leaves the namespaces.
#
#   server 192.168.1.2 --+                                                 
#                        +-- LAN switch -- router S 100.64.0.2 --+                       +-- 100.64.0.3 router C -- 192.168.2.2 client
#   spoofer 192.168.1.66 -+                                      +-- internet (switch) --+
#                                                 master 100.64.0.10       spoofer 100.64.0.66
#
# A cone router is masquerade and a firewall that drops unsolicited new connections from outside, as
# home routers do; a symmetric router is `masquerade random`. Cases:
#   cone to cone: the client connects through the master, a signed packet (the greeting) crosses, and
#     both play the networked level, each with the copy of the other's player;
#   symmetric to symmetric: the punch fails, and the client says so and stops;
#   spoofers on the internet and on the server's LAN: no slot beyond the maximum, none for the master's
#     address, and no more datagrams toward forged sources than the spoofers sent;
#   the master unreachable: the client falls back to punching the address it was given.
#
# Usage: nat_bed.sh GAME MASTER. Needs root (or the rights to make namespaces), ip and nft; where they
# cannot be had it says why and exits 77, which the test run reports as skipped.
set -uo pipefail

game="${1:?usage: nat_bed.sh GAME MASTER}"
master="${2:?usage: nat_bed.sh GAME MASTER}"
skip() {
    echo "SKIPPED: the NAT test bed cannot run here: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "it needs root to make network namespaces"
command -v ip >/dev/null || skip "ip (iproute2) is missing; scripts/deps.sh installs it"
command -v nft >/dev/null || skip "nft (nftables) is missing; scripts/deps.sh installs it"

tag="nr$(($$ % 100000))"
probe="${tag}probe"
ip netns add "$probe" 2>/dev/null || skip "network namespaces cannot be made (ip netns add failed)"
ip netns exec "$probe" nft add table ip probe 2>/dev/null || { ip netns del "$probe"; skip "nftables does not work here"; }
ip netns del "$probe"

work="$(mktemp -d)"
namespaces=()
cleanup() {
    # Whatever still runs in the bed ends with it.
    for n in "${namespaces[@]}"; do
        for p in $(ip netns pids "$n" 2>/dev/null); do kill "$p" 2>/dev/null; done
    done
    wait 2>/dev/null
    for n in "${namespaces[@]}"; do ip netns del "$n" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

ns() { echo "${tag}$1"; }
in_ns() {
    local n
    n="$(ns "$1")"
    shift
    ip netns exec "$n" "$@"
}
make_ns() {
    local n
    n="$(ns "$1")"
    ip netns add "$n" || exit 1
    namespaces+=("$n")
    ip netns exec "$n" ip link set lo up
}
# A cable between two namespaces, with a name and an address (CIDR) at each end.
cable() {
    local a="$1" a_if="$2" a_addr="$3" b="$4" b_if="$5" b_addr="$6"
    local x="${tag}x$RANDOM" y="${tag}y$RANDOM"
    ip link add "$x" type veth peer name "$y" || exit 1
    ip link set "$x" netns "$(ns "$a")"
    ip link set "$y" netns "$(ns "$b")"
    in_ns "$a" ip link set "$x" name "$a_if"
    in_ns "$b" ip link set "$y" name "$b_if"
    [ -n "$a_addr" ] && in_ns "$a" ip addr add "$a_addr" dev "$a_if"
    [ -n "$b_addr" ] && in_ns "$b" ip addr add "$b_addr" dev "$b_if"
    in_ns "$a" ip link set "$a_if" up
    in_ns "$b" ip link set "$b_if" up
}

# A router's rules. kind: cone (masquerade and a firewall), symmetric (masquerade random and the same
# firewall), forward (cone, with the game port forwarded to the LAN host).
router_rules() {
    local r="$1" kind="$2" host="$3"
    local masq="masquerade"
    [ "$kind" = symmetric ] && masq="masquerade random"
    local forward=""
    [ "$kind" = forward ] && forward="iifname \"wan\" udp dport 6510 dnat to $host;"
    in_ns "$r" nft -f - <<EOF
flush ruleset
table ip nat {
    chain prerouting { type nat hook prerouting priority -100; $forward }
    chain postrouting { type nat hook postrouting priority 100; oifname "wan" $masq; }
}
table inet fw {
    # Unsolicited datagrams to the router itself are dropped unanswered, before they leave a
    # connection behind that would clash with the host's own punch.
    chain input {
        type filter hook input priority 0; policy drop;
        ct state established,related accept
        iifname { "lo", "lan" } accept
    }
    chain forward {
        type filter hook forward priority 0; policy drop;
        ip saddr $host ip daddr 100.64.0.100-100.64.0.109 counter name "to_forged"
        ip saddr $host ip daddr 100.64.0.10 udp length != 13 counter name "to_master"
        ct state established,related accept
        iifname "lan" accept
        ct status dnat accept
    }
    counter to_forged {}
    counter to_master {}
}
EOF
}

build_bed() {
    make_ns inet
    in_ns inet ip link add br0 type bridge
    in_ns inet ip link set br0 up
    for side in master srouter crouter spoofer; do make_ns "$side"; done
    make_ns server
    make_ns client
    make_ns lanspoofer
    cable master eth0 100.64.0.10/24 inet "m0" ""
    cable srouter wan 100.64.0.2/24 inet "s0" ""
    cable crouter wan 100.64.0.3/24 inet "c0" ""
    cable spoofer eth0 100.64.0.66/24 inet "p0" ""
    for port in m0 s0 c0 p0; do in_ns inet ip link set "$port" master br0; done
    # The server's LAN is a switch of its own (a bridge without rules), so that a second host, the LAN
    # spoofer, can sit beside the server.
    make_ns slan
    in_ns slan ip link add br0 type bridge
    in_ns slan ip link set br0 up
    cable srouter lan 192.168.1.1/24 slan "r0" ""
    cable server eth0 192.168.1.2/24 slan "h0" ""
    cable lanspoofer eth0 192.168.1.66/24 slan "h1" ""
    for port in r0 h0 h1; do in_ns slan ip link set "$port" master br0; done
    cable client eth0 192.168.2.2/24 crouter lan 192.168.2.1/24
    in_ns server ip route add default via 192.168.1.1
    in_ns lanspoofer ip route add default via 192.168.1.1
    in_ns client ip route add default via 192.168.2.1
    # Seen from inside a namespace, /proc/sys/net is that namespace's own.
    for r in srouter crouter; do in_ns "$r" sh -c 'echo 1 >/proc/sys/net/ipv4/ip_forward'; done
}

failures=0
check() {
    local what="$1" file="$2" text="$3"
    if grep -qF -- "$text" "$file"; then
        echo "  ok: $what"
    else
        echo "  FAILED: $what (no \"$text\" in $(basename "$file"))"
        failures=$((failures + 1))
    fi
}
check_not() {
    local what="$1" file="$2" text="$3"
    if grep -qF -- "$text" "$file"; then
        echo "  FAILED: $what (\"$text\" in $(basename "$file"))"
        failures=$((failures + 1))
    else
        echo "  ok: $what"
    fi
}
show() { sed 's/^/    | /' "$1" | grep -v " - DEBUG - " | head -n 40; }

start_master() {
    ip netns exec "$(ns master)" "$master" --bind 100.64.0.10 --port 6510 >"$work/master.log" 2>&1 &
    master_pid=$!
    sleep 0.3
}
stop_master() {
    kill "$master_pid" 2>/dev/null
    wait "$master_pid" 2>/dev/null
}
game_in() {
    local where="$1" log="$2"
    shift 2
    in_ns "$where" "$game" --headless --data-dir "$work/data-$where" "$@" >"$log" 2>&1
}
# Waits until the file holds the text, for at most the seconds given; false if it never did.
wait_for() {
    local file="$1" text="$2" seconds="$3"
    for _ in $(seq $((seconds * 10))); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
# The game server of a case runs in the background while the case goes on; `server_done` waits for it.
# It has started once it says so, and registered once the master says so (on a busy machine either
# can take a while).
serve() {
    local log="$1"
    registrations=$(grep -c "registered game server" "$work/master.log" 2>/dev/null)
    game_in server "$@" &
    server_pid=$!
    wait_for "$log" "SERVER STARTED" 20 || echo "  (the server did not say it started)"
}
registered() {
    for _ in $(seq 200); do
        [ "$(grep -c "registered game server" "$work/master.log")" -gt "${registrations:-0}" ] && return 0
        sleep 0.1
    done
    echo "  (the master saw no registration)"
}
# Once the client has had its time, the server has nothing more to show.
server_stop() {
    for p in $(ip netns pids "$(ns server)"); do kill "$p" 2>/dev/null; done
    wait "$server_pid"
}
server_done() { wait "$server_pid"; }

# A UDP datagram of one byte from a chosen source address and port: bash's /dev/udp binds nothing, so
# the source is set by a rule that rewrites it on its way out.
forge_rules() {
    local where="$1" from="$2"
    in_ns "$where" nft -f - <<EOF
flush ruleset
table ip forge {
    chain postrouting { type nat hook postrouting priority 100; udp dport 6510 snat to $from; }
}
EOF
}
# Each punch from a socket of its own (a new source port each), or all of them from one socket.
send_punches() {
    local where="$1" to="$2" count="$3"
    in_ns "$where" bash -c "for i in \$(seq $count); do printf '\\xfd' >/dev/udp/$to/6510; done" 2>/dev/null
}
send_punches_one_socket() {
    local where="$1" to="$2" count="$3"
    in_ns "$where" bash -c "exec 3>/dev/udp/$to/6510; for i in \$(seq $count); do printf '\\xfd' >&3; done" 2>/dev/null
}

echo "== building the bed"
build_bed
start_master

echo "== cone to cone: through the master, the greeting crosses, and both play the networked level"
router_rules srouter cone 192.168.1.2
router_rules crouter cone 192.168.2.2
# The server outlasts the client, so that both end on their own and report where they are.
serve "$work/cone-server.log" --realtime --frames 720 --host 6510 --master 100.64.0.10 --debuglevel 2 --report
registered
game_in client "$work/cone-client.log" --realtime --frames 300 --join 100.64.0.2:6510 --master 100.64.0.10 --debuglevel 2 --report
server_done
check "the server registered the client" "$work/cone-server.log" "SERVER: Registered a connection made by skarn."
check "the client was greeted" "$work/cone-client.log" "vorn_clientNetworking - INFO - Got greetings from server"
check_not "the client did not give up" "$work/cone-client.log" "Could not connect to server!"
check "the server is in the networked level" "$work/cone-server.log" '{"room":"multiplayer_level"'
check "the client is in the networked level" "$work/cone-client.log" '{"room":"multiplayer_level"'
check "the server has the client's player" "$work/cone-server.log" '"partner":{"x":'
check "the client has the server's player" "$work/cone-client.log" '"partner":{"x":'
[ "$failures" -eq 0 ] || { show "$work/cone-server.log"; show "$work/cone-client.log"; show "$work/master.log"; }

echo "== symmetric to symmetric: the punch fails and the client stops"
before=$failures
router_rules srouter symmetric 192.168.1.2
router_rules crouter symmetric 192.168.2.2
serve "$work/sym-server.log" --realtime --frames 300 --host 6510 --master 100.64.0.10 --debuglevel 2
registered
# Not paced: the client's punches run out (one a frame) in a fraction of a second.
game_in client "$work/sym-client.log" --frames 5000 --join 100.64.0.2:6510 --master 100.64.0.10 --debuglevel 2
server_done
check "the client could not connect" "$work/sym-client.log" "Could not connect to server!"
check "the client session stopped" "$work/sym-client.log" "CLIENT: skarn client is dead - connection propably failed."
check_not "no greeting" "$work/sym-client.log" "Got greetings from server"
check_not "the server registered nobody" "$work/sym-server.log" "SERVER: Registered a connection made by skarn."
[ "$failures" -eq "$before" ] || { show "$work/sym-server.log"; show "$work/sym-client.log"; }

echo "== spoofers on the internet and on the server's LAN"
before=$failures
router_rules srouter forward 192.168.1.2
router_rules crouter cone 192.168.2.2
serve "$work/spoof-server.log" --realtime --frames 180 --host 6510 --master 100.64.0.10 --debuglevel 0
# First from the LAN, 100 punches in the master's name (its address and port), while the server still
# has room; then from the internet, 300 punches under each of ten forged addresses.
sent=0
forge_rules lanspoofer "100.64.0.10:6510"
send_punches_one_socket lanspoofer 192.168.1.2 100
sent=$((sent + 100))
for n in $(seq 100 109); do
    forge_rules spoofer "100.64.0.$n"
    send_punches spoofer 100.64.0.2 300
    sent=$((sent + 300))
done
server_done
players=$(grep -c "SERVER: Registered a connection made by skarn." "$work/spoof-server.log")
if [ "$players" -le 2 ]; then
    echo "  ok: $players forged players, at most the maximum of 2"
else
    echo "  FAILED: $players forged players, beyond the maximum of 2"
    failures=$((failures + 1))
fi
check_not "the master's address and port is never a player" "$work/spoof-server.log" "CONNECTED TO CLIENT 100.64.0.10:6510"
# Everything the server sent toward forged sources crossed its router's forward chain, counted there;
# toward the master, all but its registrations (5 bytes of data) would be answers to the forgeries.
packets() { in_ns srouter nft list counter inet fw "$1" | grep -o 'packets [0-9]*' | grep -o '[0-9]*'; }
to_master=$(packets to_master)
if [ "${to_master:-0}" -eq 0 ]; then
    echo "  ok: nothing sent toward the master but registrations"
else
    echo "  FAILED: $to_master datagrams toward the master's address that are no registration"
    failures=$((failures + 1))
fi
replies=$(( $(packets to_forged) + ${to_master:-0} ))
if [ "$replies" -le "$sent" ]; then
    echo "  ok: $replies datagrams toward forged sources for $sent sent"
else
    echo "  FAILED: $replies datagrams toward forged sources for $sent sent"
    failures=$((failures + 1))
fi
[ "$failures" -eq "$before" ] || show "$work/spoof-server.log"
in_ns spoofer nft flush ruleset
in_ns lanspoofer nft flush ruleset

echo "== the master unreachable: the client punches the address it was given"
before=$failures
stop_master
router_rules srouter forward 192.168.1.2
router_rules crouter cone 192.168.2.2
serve "$work/direct-server.log" --realtime --frames 600 --host 6510 --master 100.64.0.10 --debuglevel 2
game_in client "$work/direct-client.log" --realtime --frames 300 --join 100.64.0.2:6510 --master 100.64.0.10 --debuglevel 2
server_stop
check "the client fell back to a direct punch" "$work/direct-client.log" "Fallback to direct connect."
check "the client was greeted" "$work/direct-client.log" "Got greetings from server"
[ "$failures" -eq "$before" ] || { show "$work/direct-server.log"; show "$work/direct-client.log"; }

if [ "$failures" -gt 0 ]; then
    echo "nat_bed: $failures checks failed"
    exit 1
fi
echo "nat_bed: all cases passed"
