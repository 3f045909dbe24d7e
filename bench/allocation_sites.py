#!/usr/bin/env python3
# Groups the allocations bench_frame traces (HS_BENCH_TRACE_FRAME=-1 traces every steady frame
# of one play) by the calls they come from, most frequent first:
#   HS_BENCH_TRACE_FRAME=-1 build/bench/bench/bench_frame --levels Level1 --runs 1 2>&1 | python3 bench/allocation_sites.py [--library] [depth] [rows]
# The library allocations (Bullet, Detour) are counted apart, as the bench counts them; with
# --library they are the ones grouped, by their frames inside the libraries and the game's.
import sys,re,subprocess,collections
args=[a for a in sys.argv[1:] if a!='--library']
library='--library' in sys.argv[1:]
raw=sys.stdin.read()
parts=re.split(r"^-- (library )?allocation of ",raw,flags=re.M)
# parts: [pre, libflag, blk, libflag, blk...]
cnt=collections.Counter(); libn=0; engn=0
depth=int(args[0]) if len(args)>0 else 6
for k in range(1,len(parts),2):
    islib=bool(parts[k])
    if islib: libn+=1
    else: engn+=1
    if islib!=library: continue
    blk=parts[k+1]
    syms=[]
    for l in blk.splitlines()[1:]:
        if not l.strip() or not l.startswith(('/','build','.')): break
        m=re.search(r'\(([^+)]*)\+',l)
        if not m or not m.group(1):
            # A frame without a name: the library's own helper, or a static function of ours.
            if not library and 'bench_frame(+' in l: syms.append('?')
            continue
        s=m.group(1)
        if s in('_Znwm','_Znam'):continue
        if not library and 'bench_frame(' not in l: continue
        syms.append(s)
    cnt[tuple(syms[:depth])]+=1
print("library allocations:",libn,"engine:",engn)
allsyms=sorted({s for k in cnt for s in k})
dem=dict(zip(allsyms,subprocess.run(['c++filt'],input='\n'.join(allsyms),capture_output=True,text=True).stdout.splitlines()))
def short(s):
    d=dem.get(s,s); d=re.sub(r'\(.*\)','',d); d=re.sub(r'std::__cxx11::','',d); return d[:60]
for k,v in cnt.most_common(int(args[1]) if len(args)>1 else 60):
    print(v,' <- '.join(short(s) for s in k))
