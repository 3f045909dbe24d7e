#!/usr/bin/env python3
# Groups the allocations bench_frame traces (HS_BENCH_TRACE_FRAME=-1 traces every steady frame
# of one play) by the calls they come from, most frequent first:
#   HS_BENCH_TRACE_FRAME=-1 build/bench/bench/bench_frame --levels Level1 --runs 1 2>&1 | python3 bench/allocation_sites.py [depth] [rows]
# The library allocations (Bullet, Detour) are counted apart, as the bench counts them.
import sys,re,subprocess,collections
raw=sys.stdin.read()
parts=re.split(r"^-- (library )?allocation of ",raw,flags=re.M)
# parts: [pre, libflag, blk, libflag, blk...]
cnt=collections.Counter(); libn=0
depth=int(sys.argv[1]) if len(sys.argv)>1 else 6
for k in range(1,len(parts),2):
    if parts[k]: libn+=1; continue
    blk=parts[k+1]
    syms=[]
    for l in blk.splitlines()[1:]:
        m=re.search(r'bench_frame\(([^+)]*)\+',l)
        if not m:
            if 'bench_frame(+' in l: syms.append('?')
            continue
        s=m.group(1)
        if s in('_Znwm','_Znam'):continue
        syms.append(s)
    cnt[tuple(syms[:depth])]+=1
print("library allocations:",libn,"engine:",sum(cnt.values()))
allsyms=sorted({s for k in cnt for s in k})
dem=dict(zip(allsyms,subprocess.run(['c++filt'],input='\n'.join(allsyms),capture_output=True,text=True).stdout.splitlines()))
def short(s):
    d=dem.get(s,s); d=re.sub(r'\(.*\)','',d); d=re.sub(r'std::__cxx11::','',d); return d[:60]
for k,v in cnt.most_common(int(sys.argv[2]) if len(sys.argv)>2 else 60):
    print(v,' <- '.join(short(s) for s in k))
