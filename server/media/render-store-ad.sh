#!/bin/sh
# Renders the reference server's in-house rewarded video from the project's artwork: a coin that
# bounces and spins in over the hub's night sky, coins raining behind it, the hub's name below.
# Usage: render-store-ad.sh FFMPEG ASSETS_DIR OUTPUT.webm
set -eu
ffmpeg="$1"
assets="$2"
out="$3"
font="$assets/fonts/NotoSans-Bold.ttf"
"$ffmpeg" -loglevel error -y \
  -f lavfi -i "color=c=0x2B2470:s=360x640:r=24:d=3" \
  -i "$assets/ui/common/coin.svg" \
  -i "$assets/ui/economy/store/coinTire3.svg" \
  -i "$assets/ui/economy/store/coinTire10.svg" \
  -filter_complex "\
[1:v]scale=180:180,format=rgba,loop=loop=-1:size=1:start=0[coin];\
[2:v]scale=110:110,format=rgba,loop=loop=-1:size=1:start=0,split[rain1][rain2];\
[3:v]scale=200:200,format=rgba,loop=loop=-1:size=1:start=0[chest];\
[0:v][rain1]overlay=x=20:y='-110+mod(t*260,760)':shortest=1[a];\
[a][rain2]overlay=x=230:y='-110+mod(t*260+380,760)':shortest=1[b];\
[b][chest]overlay=x=80:y=350:shortest=1[c];\
[c][coin]overlay=x=90:y='120+60*abs(sin(2*PI*t*0.75))':shortest=1[d];\
[d]drawtext=fontfile=$font:text='+10':fontcolor=0xFFC83D:fontsize=64:x=(w-text_w)/2:y=40:alpha='min(1,t)',\
drawtext=fontfile=$font:text='Lumeno':fontcolor=white:fontsize=40:x=(w-text_w)/2:y=h-70,format=yuv420p[v]" \
  -map "[v]" -t 3 -c:v libvpx -b:v 250k -deadline realtime -cpu-used 8 -threads 2 -an -cues_to_front 1 "$out"
