#!/bin/sh
# nginx_server.sh start PREFIX PORT ROOT TEST_SERVER_PORT | stop PREFIX
# Debian's nginx as a second update server for the tests, run by the test user with its own
# prefix, configuration, logs and pid file under PREFIX, on a loopback port; never the system
# service. It serves ROOT (the test server's document root) itself; under /drop/ a first
# request is passed to the test server, which cuts it half way, and a resumed one (with a
# Range header) is nginx's own again, so a resume meets nginx's ranges and If-Range.
set -eu
command=$1
prefix=$2
nginx=$(command -v nginx || echo /usr/sbin/nginx)
case $command in
stop)
  [ -f "$prefix/nginx.pid" ] || exit 0
  "$nginx" -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/error.log" -s quit 2>/dev/null || true
  for _ in $(seq 50); do [ -f "$prefix/nginx.pid" ] || exit 0; sleep 0.1; done
  kill "$(cat "$prefix/nginx.pid")" 2>/dev/null || true
  exit 0 ;;
start)
  port=$3 root=$4 upstream=$5
  "$0" stop "$prefix"
  mkdir -p "$prefix/tmp"
  cat > "$prefix/nginx.conf" <<CONF
worker_processes 1;
pid $prefix/nginx.pid;
error_log $prefix/error.log;
events { worker_connections 64; }
http {
  access_log $prefix/access.log;
  client_body_temp_path $prefix/tmp/body;
  proxy_temp_path $prefix/tmp/proxy;
  fastcgi_temp_path $prefix/tmp/fastcgi;
  uwsgi_temp_path $prefix/tmp/uwsgi;
  scgi_temp_path $prefix/tmp/scgi;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port;
    root $root;
    location /drop/ {
      if (\$http_range) { rewrite ^/drop/[0-9]+/(.*)\$ /\$1 last; }
      proxy_pass http://127.0.0.1:$upstream;
      proxy_buffering off;
      # The validator the resume sends back is the date, which nginx's own answer shares.
      proxy_hide_header ETag;
    }
  }
}
CONF
  : > "$prefix/access.log"
  "$nginx" -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/error.log"
  for _ in $(seq 100); do [ -f "$prefix/nginx.pid" ] && exit 0; sleep 0.1; done
  echo "nginx did not start: see $prefix/error.log" >&2
  exit 1 ;;
esac
