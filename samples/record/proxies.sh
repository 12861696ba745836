#!/bin/bash
# proxies.pcap: pages that are fetched through a SOCKS server by each of its versions and ways to name the page's server, with and
# without a password, refused ones; and what a proxy tells the server behind it of its clients, in text and in binary (PROXY
# protocol 1 and 2), with TLS in front, and of its own checks.
# shellcheck source-path=SCRIPTDIR source=hosts.sh
. "$(dirname "$0")/hosts.sh"
need danted haproxy curl openssl

cat >"$work/danted.conf" <<END
logoutput: $work/danted.log
internal: 192.0.2.2 port = 1080
external: 192.0.2.2
socksmethod: username none
user.privileged: root
user.unprivileged: nobody
client pass { from: 0.0.0.0/0 to: 0.0.0.0/0 }
socks block { from: 0.0.0.0/0 to: 192.0.2.2/32 port = 81 }
socks pass { from: 0.0.0.0/0 to: 192.0.2.2/32 }
END
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key" -subj "/CN=proxy.example" -days 3650 -out "$work/cert" 2>/dev/null
cat "$work/cert" "$work/key" >"$work/both"

cat >"$work/right.cfg" <<END
defaults
  mode http
  timeout client 5s
  timeout server 5s
  timeout connect 5s
frontend plain
  bind 192.0.2.2:80
  http-request return status 200 content-type text/plain string "served"
frontend proxied
  bind 192.0.2.2:8080 accept-proxy
  bind [2001:db8::2]:8080 accept-proxy
  http-request return status 200 content-type text/plain lf-string "%ci"
END
cat >"$work/left.cfg" <<END
defaults
  mode http
  timeout client 5s
  timeout server 5s
  timeout connect 5s
  unique-id-format %ci:%cp
frontend text
  mode tcp
  bind 127.0.0.1:8001
  bind ::1:8001
  default_backend text
frontend binary
  mode tcp
  bind 127.0.0.1:8002
  bind ::1:8002
  default_backend binary
frontend sealed
  bind 127.0.0.1:8003 ssl crt $work/both ca-file $work/cert verify optional
  default_backend sealed
backend text
  mode tcp
  server one 192.0.2.2:8080 send-proxy
backend binary
  mode tcp
  server one 192.0.2.2:8080 send-proxy-v2
backend sealed
  server one 192.0.2.2:8080 send-proxy-v2 proxy-v2-options ssl,cert-cn,ssl-cipher,cert-sig,cert-key,authority,crc32c,unique-id
backend checked
  server one 192.0.2.2:8080 send-proxy-v2 check check-send-proxy inter 60s
END
connect_hosts
start_on "$right" danted -f "$work/danted.conf"
start_on "$right" haproxy -f "$work/right.cfg" -db
sleep 1
record cable 'tcp port 1080 or tcp port 8080'
start_on "$left" haproxy -f "$work/left.cfg" -db
sleep 1
fetch() { on "$left" curl -s -m 5 -o /dev/null "$@" || true; }
fetch --proxy socks4://192.0.2.2 http://192.0.2.2/
fetch --proxy socks4://someone@192.0.2.2 http://192.0.2.2:81/
fetch --proxy socks4a://192.0.2.2 http://right.example/
fetch --proxy socks5://192.0.2.2 http://192.0.2.2/
fetch --proxy socks5h://192.0.2.2 http://localhost/
fetch --proxy socks5://user:wrong@192.0.2.2 http://192.0.2.2/
fetch --proxy socks5://192.0.2.2 http://192.0.2.2:81/
fetch --proxy socks5://192.0.2.2 http://192.0.2.2:9/
fetch --proxy socks5://192.0.2.2 'http://[2001:db8::2]/'
fetch http://127.0.0.1:8001/
fetch 'http://[::1]:8001/'
fetch http://127.0.0.1:8002/
fetch 'http://[::1]:8002/'
fetch -k --cert "$work/both" --resolve proxy.example:8003:127.0.0.1 https://proxy.example:8003/
keep_as proxies.pcap
