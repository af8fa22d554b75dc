#!/usr/bin/env bash
# Writes the corpus of the RTF reader's tests into DIR: four Chinese
# documents (a notice with a red title, a report with tables, a form with
# merged cells and money in capitals, a page of pictures made by
# ImageMagick), written as HTML and saved by LibreOffice as ODT, then from
# the ODT as RTF, DOC and DOCX, with LibreOffice's own plain text of each
# (NAME.expected.txt, UTF-8) and its PDF (NAME.lo.pdf).
#   tests/import/make_rtf_corpus.sh DIR
set -euo pipefail
dir=${1:?usage: make_rtf_corpus.sh DIR}
mkdir -p "$dir"
cd "$dir"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
office() {
  soffice "-env:UserInstallation=file://$profile" --headless --norestore --nologo "$@" >/dev/null 2>&1
}

fs='face="仿宋_GB2312" style="font-size:16pt"'
cat > notice.html <<HTML
<html><head><meta charset="utf-8"></head><body>
<p align="center"><font face="方正小标宋简体" color="#ff0000" style="font-size:22pt">岚州市人民政府办公室文件</font></p>
<p align="center"><font $fs>岚政办发〔2026〕12号</font></p>
<p align="center"><font face="方正小标宋简体" style="font-size:22pt">关于做好年终安全生产工作的通知</font></p>
<p><font $fs>各区县人民政府，市政府各部门：</font></p>
<p><font $fs>为切实做好年终岁末安全生产工作，有效防范和遏制各类生产安全事故发生，确保人民群众生命财产安全，现将有关事项通知如下。</font></p>
<p><font face="黑体" style="font-size:16pt">一、提高思想认识</font></p>
<p><font $fs>各地各部门要充分认识做好年终安全生产工作的重要性，坚持人民至上、生命至上，把安全生产摆在更加突出的位置。</font></p>
<p><font face="黑体" style="font-size:16pt">二、开展隐患排查</font></p>
<p><font $fs>要组织力量对重点行业领域开展全面排查，对发现的问题隐患建立台账，明确整改责任、措施和时限，确保整改到位。</font></p>
<p align="right"><font $fs>岚州市人民政府办公室</font></p>
<p align="right"><font $fs>2026年12月14日</font></p>
</body></html>
HTML

{
  echo '<html><head><meta charset="utf-8"></head><body>'
  echo '<p align="center"><font face="黑体" style="font-size:18pt">二〇二六年第三季度经营情况报告</font></p>'
  echo '<p>本季度各分公司经营情况平稳，主要指标如下表所示。</p>'
  for t in 1 2; do
    echo "<p>表${t}：分公司经营指标（单位：万元）</p>"
    echo '<table border="1" cellspacing="0" cellpadding="4"><tr><th>分公司</th><th>营业收入</th><th>营业成本</th><th>利润总额</th></tr>'
    for r in 1 2 3 4 5 6; do
      echo "<tr><td>第${r}分公司</td><td>$((r * 137 + t))</td><td>$((r * 91 + t))</td><td>$((r * 46))</td></tr>"
    done
    echo '</table>'
    echo '<p>从表中可以看出，各分公司利润总额均有增长，成本控制情况良好。</p>'
  done
  echo '</body></html>'
} > report.html

cat > form.html <<'HTML'
<html><head><meta charset="utf-8"></head><body>
<p align="center"><font face="黑体" style="font-size:18pt">费用报销单</font></p>
<table border="1" cellspacing="0" cellpadding="4">
<tr><td>报销部门</td><td colspan="2">综合办公室</td><td>日期</td><td>2026年12月14日</td></tr>
<tr><td rowspan="3">费用明细</td><td>差旅费</td><td>3200.00</td><td rowspan="3">附件</td><td rowspan="3">单据六张</td></tr>
<tr><td>办公用品</td><td>845.50</td></tr>
<tr><td>会议费</td><td>1200.00</td></tr>
<tr><td>合计金额（大写）</td><td colspan="4">伍仟贰佰肆拾伍元伍角整</td></tr>
<tr><td>报销人</td><td>王小明</td><td>审核人</td><td colspan="2">李红</td></tr>
</table>
<p>备注：请于每月二十五日前提交报销单。</p>
</body></html>
HTML

convert -size 200x120 gradient:red-blue -fill white -draw "rectangle 20,20 60,50" pic1.png
convert -size 160x120 plasma:fractal -seed 7 pic2.jpg
cat > pictures.html <<'HTML'
<html><head><meta charset="utf-8"></head><body>
<p>图片页：下面是一张示意图。</p>
<p><img src="pic1.png" width="200" height="120"></p>
<p>第二张图片是一张照片。</p>
<p><img src="pic2.jpg" width="160" height="120"></p>
<p>图片到此结束。</p>
</body></html>
HTML

for name in notice report form pictures; do
  office --infilter="HTML (StarWriter)" --convert-to odt "$name.html"
done
office --convert-to rtf notice.odt report.odt form.odt pictures.odt
office --convert-to doc notice.odt report.odt form.odt pictures.odt
office --convert-to docx notice.odt report.odt form.odt pictures.odt
office --convert-to "txt:Text (encoded):UTF8" notice.odt report.odt form.odt pictures.odt
office --convert-to pdf notice.odt report.odt form.odt pictures.odt
for name in notice report form pictures; do
  mv "$name.txt" "$name.expected.txt"
  mv "$name.pdf" "$name.lo.pdf"
done
